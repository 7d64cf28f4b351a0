#pragma once

#include "cell_texts.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PathWatcher;
class QTimer;
class QUrl;

// A file's path and a URL of it, both ways without losing a byte: a URL keeps
// bytes that are not UTF-8 percent-encoded, where a QString would not.
[[nodiscard]] std::string localPathBytes(const QUrl &url);
[[nodiscard]] QUrl urlOfPath(const std::string &path);

// The error texts file in use: the one beside the program, or one the user
// named or chose. Read through the one loader; once watch() is called, read
// again whenever it changes on disk, saved in place or renamed over, and
// looked for again when it is deleted; a link is followed to the file it
// names now. A read that a writer may have cut short is not used. Nothing
// is ever written.
class ErrorTextsFile : public QObject {
    Q_OBJECT

public:
    // Editors save in steps (write, rename, change rights): a change is read
    // once the file has been left alone this long.
    static constexpr std::chrono::milliseconds SETTLE{100};
    // A writer that still has the file open, or a file just emptied, may not
    // be done: read once left alone this long.
    static constexpr std::chrono::milliseconds WRITER{1000};
    // Starts the wait for quiet again from its beginning; whenOver is called
    // once it has passed. A timer, unless a test ends the wait by hand.
    using SettleStarter =
        std::function<void(std::chrono::milliseconds length, std::function<void()> whenOver)>;
    static void setSettleStarter(SettleStarter starter);

    // errorTextsPath: none for the file beside the program.
    ErrorTextsFile(std::string executablePath, std::optional<std::string> errorTextsPath, QObject *parent);

    // Reads the file in use, as start-up does.
    [[nodiscard]] CellTexts load();
    // Makes path the file in use when it can be read (reloaded follows);
    // otherwise keeps the one in use (failed follows).
    void openFile(const std::string &path);
    void watch();
    // Whether changes on disk are being followed.
    [[nodiscard]] bool isWatching() const;

    // The file in use, as bytes; and whether it is the one beside the program.
    [[nodiscard]] std::string path() const;
    [[nodiscard]] bool isBesideProgram() const { return !errorTextsPath_.has_value(); }
    // The columns of the table in use that are not read, to be told.
    [[nodiscard]] const std::vector<std::string> &unusedColumns() const { return unusedColumns_; }

signals:
    // All that the file defines, so that a change to a table's severity,
    // cause or remedy alone is followed too.
    void reloaded(const ErrorDefinitions &definitions);
    // The loading report, once for each failure in a row.
    void failed(const QString &report);

private:
    void onChanged();
    void reload();
    void watchPaths();
    void settleFor(std::chrono::milliseconds length);

    std::string executablePath_;
    std::optional<std::string> errorTextsPath_;
    ErrorDefinitions definitions_;
    std::vector<std::string> unusedColumns_;
    QString lastFailure_;
    PathWatcher *watcher_ = nullptr;
    QTimer *settle_ = nullptr;
    // Whether the quiet that a writer may need has passed since the last change.
    bool waitedForWriter_ = false;
};
