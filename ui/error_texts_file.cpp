#include "error_texts_file.h"

#include "error_text_file.h"
#include "path_watcher.h"
#include "window_texts.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

QString loadingReportText(const CellTexts::Failure &failure)
{
    return WindowTexts::loadingReport(failure.path, failure.failure);
}

ErrorTextsFile::SettleStarter &settleStarter()
{
    static ErrorTextsFile::SettleStarter starter;
    return starter;
}
// As the kernel gives up on a chain of links.
constexpr int MAX_LINKS = 40;

// Every name that what the path reads hangs on: each folder along it, each
// link met on the way (a folder's or the file's) and each folder along where
// the link leads, up to the file it names (which may be missing). A change to
// any of them, a folder link retargeted as release layouts do or a folder
// replaced, changes what the path reads.
std::vector<std::string> pathsLeadingTo(const std::string &path)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::vector<fs::path> pending{fs::path(path)};
    int links = MAX_LINKS;
    while (!pending.empty()) {
        const fs::path whole = std::move(pending.back());
        pending.pop_back();
        fs::path prefix;
        for (const fs::path &part : whole) {
            prefix /= part;
            // The root has no folder to be watched in; "." and "" name no entry.
            if (part.empty() || part == "." || prefix == prefix.root_path())
                continue;
            names.push_back(prefix.native());
            std::error_code error;
            if (links == 0 || !fs::is_symlink(fs::symlink_status(prefix, error)))
                continue;
            const fs::path target = fs::read_symlink(prefix, error);
            if (error)
                continue;
            --links;
            pending.push_back(prefix.parent_path() / target); // an absolute target replaces the folder
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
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

void ErrorTextsFile::setSettleStarter(SettleStarter starter)
{
    settleStarter() = std::move(starter);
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
    // Each folder's parent, each link's folder and the target's: a folder or
    // a link retargeted or replaced, and a target saved by rename (as editors
    // and dpkg do), show there.
    watcher_->setPaths(pathsLeadingTo(path()));
}

void ErrorTextsFile::onChanged()
{
    waitedForWriter_ = false;
    settleFor(SETTLE);
}

void ErrorTextsFile::settleFor(std::chrono::milliseconds length)
{
    if (settleStarter()) {
        settleStarter()(length, [file = QPointer<ErrorTextsFile>(this)] {
            if (file)
                file->reload();
        });
        return;
    }
    settle_->start(length);
}

void ErrorTextsFile::reload()
{
    // Every change started the wait again: the file has been left alone
    // since; a writer that holds it open gets the longer wait.
    if (watcher_->isBeingWritten() && !waitedForWriter_) {
        waitedForWriter_ = true;
        settleFor(WRITER - SETTLE);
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
    if (!cells.failure && before.size == 0 && !waitedForWriter_ && cells.definitions != definitions_) {
        waitedForWriter_ = true;
        settleFor(WRITER - SETTLE);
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
