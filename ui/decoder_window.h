#pragma once

#include "error_report.h"
#include "log_rules.h"

#include <QWidget>

#include <optional>
#include <string>

struct SourceSettings;

class CodeField;
class DesignPanel;
class ErrorTextsFile;
class ErrorGrid;
class HistoryPane;
class LiveFollowing;
class QAction;
class QBoxLayout;
class QTimer;
class SpokenSummary;

// The decoder's one window, which only wires its parts together. How a key
// press and a command line go through the parts: README.md, "How it is built".
class DecoderWindow : public QWidget {
    Q_OBJECT

public:
    // The error texts are read from the folder of executablePath (bytes, as
    // the file system has them), or from errorTextsPath when it is given.
    explicit DecoderWindow(const std::string &executablePath,
        const std::optional<std::string> &errorTextsPath = std::nullopt, QWidget *parent = nullptr);

    // The window's title, which is also the application's display name.
    [[nodiscard]] static QString title() { return tr("Error Decoder QORT5"); }

    [[nodiscard]] CodeField &codeField() const { return *codeField_; }
    [[nodiscard]] ErrorGrid &errorGrid() const { return *errorGrid_; }
    // The code shown and its active errors.
    [[nodiscard]] const ErrorReport &report() const { return report_; }
    // Puts the report on the clipboard as plain text.
    void copyReport() const;
    // How long "Error report copied" shows under the grid after Copy error report.
    static constexpr int COPIED_NOTE_MILLISECONDS = 2000;
    // Where codes and times sit in the lines of logs opened and sources
    // followed from now on (--pattern, --time-pattern). Why not, or empty.
    QString setLogRules(
        const std::optional<std::string> &codePattern, const std::optional<std::string> &timePattern);
    // Follows a device (source as --watch names it): the field and the grid
    // show its live code until the user types. Why not, or empty.
    QString follow(const QString &source, const SourceSettings &settings);
    // Null until following was first asked for.
    [[nodiscard]] LiveFollowing *following() const { return following_; }
    // Null until the history was first opened.
    [[nodiscard]] HistoryPane *historyPane() const { return historyPane_; }
    // Opens or closes the history beside (or on a narrow screen, below) the design's panel.
    void showHistory(bool shown);
    // Reads a log's history (by --history's rules) into the pane. Why not, or empty.
    QString openLog(const QString &path);
    // Leaves the code of a moment in the history, and a pause, for the live code.
    void resume();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createParts();
    // The field and grid of a source followed before any of its codes.
    void showNoCode();
    void keepTimeGoing();
    void toggleBit(int bit);
    void loadTexts();
    void useTexts(const ErrorDefinitions &definitions);
    // The title and the grid heading's tooltip name a file other than the default.
    void showTextsSource();
    void openTexts();
    void showContextMenu(QWidget *widget, const QPoint &position);
    void onCodeChanged();
    // Says and shows for a moment that the report was copied.
    void confirmCopy();
    void updateTitle();
    // Ctrl+L: resumes a paused follow, else asks which device to follow.
    void followOrResume();
    void askForDevice();
    LiveFollowing &liveFollowing();
    HistoryPane &history();
    // The cursor's moment: its code in the field and grid, read only.
    void showMoment(quint32 code);
    void askForLog();

    DesignPanel *designPanel_ = nullptr;
    QBoxLayout *composition_ = nullptr; // the panel, and the history beside or below it
    CodeField *codeField_ = nullptr;
    ErrorGrid *errorGrid_ = nullptr;
    QAction *copyReportAction_ = nullptr;
    QAction *openTextsAction_ = nullptr;
    QAction *followAction_ = nullptr;
    LiveFollowing *following_ = nullptr; // made when first asked for
    QAction *historyAction_ = nullptr;
    QAction *openLogAction_ = nullptr;
    HistoryPane *historyPane_ = nullptr; // made when first opened
    bool browsing_ = false;              // the field shows a moment of the history
    bool liveCode_ = false;              // the field is set to the code followed
    QTimer *liveClock_ = nullptr;        // while following: the lanes' time goes on
    QString logShown_;                   // the log opened in the history, by name
    LogRules logRules_;
    ErrorTextsFile *textsFile_ = nullptr;
    SpokenSummary *spokenSummary_ = nullptr;
    ErrorDefinitions definitions_; // from the texts file or table in use
    ErrorReport report_;
};
