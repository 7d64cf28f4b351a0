#pragma once

#include "cell_texts.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

// The error texts file in use: the one beside the program, or one the user
// named or chose. Read through the one loader; once watch() is called, read
// again whenever it changes on disk, saved in place or renamed over, and
// looked for again when it is deleted. Nothing is ever written.
class ErrorTextsFile : public QObject {
    Q_OBJECT

public:
    // errorTextsPath: none for the file beside the program.
    ErrorTextsFile(std::string executablePath, std::optional<std::string> errorTextsPath, QObject *parent);

    // Reads the file in use, as start-up does.
    [[nodiscard]] CellTexts load();
    // Makes path the file in use when it can be read (reloaded follows);
    // otherwise keeps the one in use (failed follows).
    void openFile(const std::string &path);
    void watch();

    // The file in use, as bytes; and whether it is the one beside the program.
    [[nodiscard]] std::string path() const;
    [[nodiscard]] bool isBesideProgram() const { return !errorTextsPath_.has_value(); }

signals:
    void reloaded(const std::vector<std::string> &texts);
    // The loading report, once for each failure in a row.
    void failed(const QString &report);

private:
    void onChanged();
    void reload();
    void watchPaths();

    std::string executablePath_;
    std::optional<std::string> errorTextsPath_;
    std::vector<std::string> texts_;
    QString lastFailure_;
    QFileSystemWatcher *watcher_ = nullptr;
    QTimer *settle_ = nullptr;
};
