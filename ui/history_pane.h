#pragma once

#include "error_definitions.h"
#include "history_record.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Announcer;
class ColumnFitter;
class HistoryLanes;
class QComboBox;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

// Each error's history beside the design's panel: the lanes, the moment
// under the cursor, a sortable list of episodes (a row chosen moves the
// cursor to its start), shown for one error or all and sorted from the
// keyboard too, and each error's summary, both copyable as the terminal's
// --history lines. Made only when it is first opened.
class HistoryPane : public QWidget {
    Q_OBJECT

public:
    explicit HistoryPane(QWidget *parent = nullptr);
    ~HistoryPane() override;

    [[nodiscard]] HistoryRecord &record() const { return *record_; }
    [[nodiscard]] HistoryLanes &lanes() const { return *lanes_; }
    [[nodiscard]] QTableWidget &episodes() const { return *episodes_; }
    [[nodiscard]] QTableWidget &summaries() const { return *summaries_; }
    // How long at most the lists lag behind a live source.
    static constexpr int LIST_DELAY_MS = 250;
    // How the episodes are sorted, as the sort box offers it.
    enum class EpisodeOrder { ByRaise, LongestFirst, ByBit };
    // A new record, empty (a new source or log).
    void restart();
    // Live again: the cursor and its moment go, the lanes show the end.
    void backToLive();
    void setDefinitions(const ErrorDefinitions &definitions);
    // The record grew or changed: the lanes, and the lists when shown.
    void refresh();
    // As refresh(), the lists a moment later: a live source's codes come
    // in bursts, and each refill costs as much as the whole history.
    void refreshSoon();
    // The cursor's moment and its code, as last spoken.
    [[nodiscard]] QString spokenMoment() const;
    // The episodes, then the summaries, as --history prints them.
    [[nodiscard]] QString historyLines() const;

signals:
    // The cursor moved: the code of that moment.
    void cursorCode(quint32 code, qint64 at);

private:
    void fillLists();
    // The lists are filled again whole at the next fill.
    void relistAll();
    // The errors the episode list can be narrowed to: those with episodes.
    void fillShownErrors();
    void sortEpisodes();
    void showMoment(qint64 at);
    // The cursor's moment and the code then.
    [[nodiscard]] QString momentText(qint64 at) const;
    void speak(const QString &text);
    // The lanes' signals and texts, new lanes as the first.
    void attachLanes();
    [[nodiscard]] static QStringList episodeHeadings();
    // An episode's row: bit, text, raised, cleared, duration.
    [[nodiscard]] QStringList episodeTexts(const HistoryRecord::Span &span) const;

    std::unique_ptr<HistoryRecord> record_;
    ErrorDefinitions definitions_;
    HistoryLanes *lanes_;
    QLabel *moment_;
    Announcer *announcer_ = nullptr; // made when the cursor first moves
    QTableWidget *episodes_;
    QComboBox *shownError_; // a bit, or -1 for all
    QComboBox *episodeOrder_;
    QTimer *listsDue_;
    QTableWidget *summaries_;
    ColumnFitter *episodeColumns_;
    ColumnFitter *summaryColumns_;
    std::size_t listed_ = std::size_t(-1);     // spans listed, to refill only on a change
    std::optional<std::uint32_t> offeredBits_; // the errors shownError_ offers
    // Of the record's spans, how many were listed (or considered, when the
    // list shows one error); none: the list is to be filled whole.
    std::optional<std::size_t> spansListed_;
    // The rows of episodes still active when listed, to finish when cleared.
    struct OpenRow {
        std::size_t span;
        QTableWidgetItem *cleared;
        QTableWidgetItem *duration;
    };
    std::vector<OpenRow> openRows_;
};
