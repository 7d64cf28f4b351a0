#include "error_texts_file.h"

#include "error_text_file.h"
#include "window_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <utility>

namespace {

QString loadingReportText(const CellTexts::Failure &failure)
{
    return WindowTexts::loadingReport(failure.path, failure.failure);
}

QString fromBytes(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

ErrorTextsFile::ErrorTextsFile(
    std::string executablePath, std::optional<std::string> errorTextsPath, QObject *parent)
    : QObject(parent),
      executablePath_(std::move(executablePath)),
      errorTextsPath_(std::move(errorTextsPath))
{
}

std::string ErrorTextsFile::path() const
{
    return errorTextsPath_ ? *errorTextsPath_
                           : errorTextsFilePath(executablePath_).value_or(std::string(ERROR_TEXTS_FILE_NAME));
}

CellTexts ErrorTextsFile::load()
{
    CellTexts cells = loadCellTexts(executablePath_, errorTextsPath_);
    texts_ = cells.texts;
    return cells;
}

void ErrorTextsFile::openFile(const std::string &path)
{
    CellTexts cells = loadCellTexts(executablePath_, path);
    if (cells.failure) {
        emit failed(loadingReportText(*cells.failure));
        return;
    }
    // The file beside the program is the default, whichever way it was chosen.
    if (errorTextsFilePath(executablePath_) == path)
        errorTextsPath_.reset();
    else
        errorTextsPath_ = path;
    lastFailure_.clear();
    texts_ = std::move(cells.texts);
    if (watcher_) {
        watcher_->removePaths(watcher_->files() + watcher_->directories());
        watchPaths();
    }
    emit reloaded(texts_);
}

void ErrorTextsFile::watch()
{
    if (watcher_)
        return;
    watcher_ = new QFileSystemWatcher(this);
    // Editors save in steps (write, rename, change rights): read once they are done.
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(100);
    connect(settle_, &QTimer::timeout, this, &ErrorTextsFile::reload);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &ErrorTextsFile::onChanged);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &ErrorTextsFile::onChanged);
    watchPaths();
}

void ErrorTextsFile::watchPaths()
{
    const QString file = fromBytes(path());
    // The folder too: a file renamed over the old one, or one that comes
    // back after it was deleted, shows there.
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo::exists(folder) && !watcher_->directories().contains(folder))
        watcher_->addPath(folder);
    if (QFileInfo::exists(file) && !watcher_->files().contains(file))
        watcher_->addPath(file);
}

void ErrorTextsFile::onChanged()
{
    settle_->start();
}

void ErrorTextsFile::reload()
{
    watchPaths();
    // Deleted: the texts stay, and the folder is watched for its return.
    if (!QFileInfo::exists(fromBytes(path())))
        return;
    CellTexts cells = loadCellTexts(executablePath_, errorTextsPath_);
    if (cells.failure) {
        const QString report = loadingReportText(*cells.failure);
        if (report != lastFailure_) {
            lastFailure_ = report;
            emit failed(report);
        }
        return;
    }
    lastFailure_.clear();
    // The folder changes with other files too.
    if (cells.texts == texts_)
        return;
    texts_ = std::move(cells.texts);
    emit reloaded(texts_);
}
