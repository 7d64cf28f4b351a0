#pragma once

#include "history_record.h"

#include <QStringList>
#include <QWidget>

#include <functional>

// The 32 bits as lanes, bit 0 on top (the grid's order), on a time axis: red
// where a bit was active, grey where the source was lost or stale, and a
// cursor. Wheel, + and - zoom without limit; dragging, Shift+Left/Right,
// Page Up and Page Down pan; a click, Left and Right move the cursor
// (Ctrl+Left/Right: to the previous or next change), Home and End go to
// either end. Draws only the episodes in view. A screen reader reads it as
// a table, an episode a row, in the order they were raised.
class HistoryLanes : public QWidget {
    Q_OBJECT

public:
    // An episode's cells, as the episode list words them.
    using EpisodeTexts = std::function<QStringList(const HistoryRecord::Span &span)>;

    explicit HistoryLanes(const HistoryRecord &record, QWidget *parent = nullptr);

    [[nodiscard]] const HistoryRecord &record() const { return record_; }
    void setEpisodeTexts(const QStringList &headings, EpisodeTexts texts);
    [[nodiscard]] const QStringList &episodeHeadings() const { return headings_; }
    [[nodiscard]] QStringList episodeTexts(int episode) const;
    // Where an episode is drawn, in the lanes' own coordinates (empty when out of view).
    [[nodiscard]] QRect episodeRect(int episode) const;
    // Whether an episode was active at the cursor's moment.
    [[nodiscard]] bool isAtCursor(int episode) const;

    // The record grew: the view follows its end unless the user moved it.
    void recordChanged();
    void showAll();
    [[nodiscard]] qint64 cursor() const { return cursor_; }
    [[nodiscard]] bool hasCursor() const { return hasCursor_; }
    void setCursor(qint64 at);
    // No cursor, and the record's end kept in sight again as it grows.
    void followEnd();
    [[nodiscard]] double viewStart() const { return start_; }
    [[nodiscard]] double viewSpan() const { return span_; }
    // Zooms by factor around the moment at (a factor over 1 zooms out).
    void zoom(double factor, double at);
    void pan(double by);

signals:
    void cursorMoved(qint64 at);
    // The keyboard came back to the lanes while a cursor is set.
    void cursorFocused(qint64 at);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    [[nodiscard]] QSize sizeHint() const override { return {560, 360}; }

private:
    [[nodiscard]] QRectF plot() const;
    [[nodiscard]] double xOf(double at) const;
    [[nodiscard]] double atX(double x) const;
    [[nodiscard]] QString axisText(qint64 at, double step) const;
    // The change nearest after (forward) or before at, or at itself.
    [[nodiscard]] qint64 nextChange(qint64 at, bool forward) const;

    const HistoryRecord &record_;
    double start_ = 0;
    double span_ = 60000;
    bool following_ = true; // the view keeps the record's end in sight
    qint64 cursor_ = 0;
    bool hasCursor_ = false;
    double dragFrom_ = 0;
    double dragStart_ = 0;
    QStringList headings_;
    EpisodeTexts texts_;
    std::size_t toldEpisodes_ = 0; // as many rows as assistive tools were told of
};
