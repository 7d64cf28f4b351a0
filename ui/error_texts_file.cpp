#include "error_texts_file.h"

#include "error_text_file.h"
#include "path_watcher.h"
#include "window_texts.h"

#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <utility>

namespace {

QString loadingReportText(const CellTexts::Failure &failure)
{
    return WindowTexts::loadingReport(failure.path, failure.failure);
}

// Editors save in steps (write, rename, change rights): read once they are done.
constexpr qint64 SETTLE_MILLISECONDS = 100;
// A writer that has the file open may not be done: a read waits for it to
// close the file, or to leave it alone this long.
constexpr qint64 WRITER_MILLISECONDS = 1000;
// As the kernel gives up on a chain of links.
constexpr int MAX_LINKS = 40;

// The path and each link it leads through, up to the file it names (which
// may be missing): a change to any of them changes what the path reads.
std::vector<std::string> pathsLeadingTo(const std::string &path)
{
    namespace fs = std::filesystem;
    std::vector<std::string> chain{path};
    fs::path at(path);
    for (int link = 0; link < MAX_LINKS; ++link) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error)))
            break;
        const fs::path target = fs::read_symlink(at, error);
        if (error)
            break;
        at = at.parent_path() / target; // an absolute target replaces the folder
        chain.push_back(at.native());
    }
    return chain;
}

// What a writer changes: a read is whole only if this stayed the same.
struct FileState {
    std::filesystem::file_type type = std::filesystem::file_type::not_found;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    friend bool operator==(const FileState &, const FileState &) = default;
};

FileState fileState(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    FileState state;
    state.type = fs::status(path, error).type();
    if (state.type == fs::file_type::regular) {
        state.size = fs::file_size(path, error);
        state.time = fs::last_write_time(path, error);
    }
    return state;
}

} // namespace

std::string localPathBytes(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

QUrl urlOfPath(const std::string &path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const QByteArray bytes = QByteArray::fromStdString(error ? path : absolute.native());
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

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
    definitions_ = cells.definitions;
    unusedColumns_ = cells.unusedColumns;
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
    definitions_ = std::move(cells.definitions);
    unusedColumns_ = std::move(cells.unusedColumns);
    if (watcher_)
        watchPaths();
    emit reloaded(definitions_);
}

void ErrorTextsFile::watch()
{
    if (watcher_)
        return;
    watcher_ = new PathWatcher(this);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    connect(settle_, &QTimer::timeout, this, &ErrorTextsFile::reload);
    connect(watcher_, &PathWatcher::changed, this, &ErrorTextsFile::onChanged);
    watchPaths();
}

bool ErrorTextsFile::isWatching() const
{
    return watcher_ && watcher_->isWatching();
}

void ErrorTextsFile::watchPaths()
{
    // Each link's folder and the target's: a link retargeted or replaced,
    // and a target saved by rename (as editors and dpkg do), show there.
    watcher_->setPaths(pathsLeadingTo(path()));
}

void ErrorTextsFile::onChanged()
{
    sinceChange_.start();
    settleFor(SETTLE_MILLISECONDS);
}

void ErrorTextsFile::settleFor(qint64 quietMilliseconds)
{
    settle_->start(int(std::max<qint64>(quietMilliseconds - sinceChange_.elapsed(), 0)));
}

void ErrorTextsFile::reload()
{
    const qint64 quiet = watcher_->isBeingWritten() ? WRITER_MILLISECONDS : SETTLE_MILLISECONDS;
    if (sinceChange_.isValid() && sinceChange_.elapsed() < quiet) {
        settleFor(quiet);
        return;
    }
    // Where the path leads may have changed; and a change made while this
    // runs is seen by the watch set up before the read.
    watchPaths();
    const std::string file = path();
    const FileState before = fileState(file);
    // Deleted: the texts stay, and the folder is watched for its return.
    if (before.type == std::filesystem::file_type::not_found)
        return;
    CellTexts cells = loadCellTexts(executablePath_, errorTextsPath_);
    // Changed while it was read: that read may hold half of a save.
    if (watcher_->takeChanges() || fileState(file) != before) {
        onChanged();
        return;
    }
    // Saves that empty the file first and write it next: an empty file is
    // used once it stays empty.
    if (!cells.failure && before.size == 0 && sinceChange_.isValid()
        && sinceChange_.elapsed() < WRITER_MILLISECONDS && cells.definitions != definitions_) {
        settleFor(WRITER_MILLISECONDS);
        return;
    }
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
    if (cells.definitions == definitions_ && cells.unusedColumns == unusedColumns_)
        return;
    definitions_ = std::move(cells.definitions);
    unusedColumns_ = std::move(cells.unusedColumns);
    emit reloaded(definitions_);
}
