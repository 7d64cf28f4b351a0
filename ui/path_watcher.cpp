/*
 * Watches a set of paths for change: on Linux through one non-blocking inotify descriptor read
 * when a socket notifier fires, elsewhere through a QFileSystemWatcher whose signals are passed on
 * as changed. On Linux, setPaths puts a watch on each path's folder and on the path itself, and
 * records, for each watch id, the names that matter in it. readEvents drains every queued event,
 * keeps those for recorded names, and tracks in writing_ the files modified and not yet closed.
 * The notifier's handler and takeChanges both call readEvents, so events taken by one are not seen
 * by the other.
 */
#include "path_watcher.h"

#ifdef __linux__
#include <QSocketNotifier>

#include <array>
#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>
#else
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#endif

namespace {

// A path's folder and its name in it.
std::pair<std::string, std::string> splitPath(const std::string &path)
{
    // Splits at the last slash: "/etc/x" gives {"/etc", "x"}, "/x" gives {"/", "x"} and a bare "x"
    // gives {".", "x"}.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

#ifdef __linux__

namespace {

// A save in place (and whether its writer is done), a file created, renamed or
// linked there, and the folder itself going.
constexpr std::uint32_t FOLDER_EVENTS = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE
    | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The file itself too, for writes through another of its names (a hard link).
constexpr std::uint32_t FILE_EVENTS = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DONT_FOLLOW;

} // namespace

PathWatcher::PathWatcher(QObject *parent)
    : QObject(parent),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // If inotify_init1 failed, no notifier is made and the Linux members do nothing: setPaths
    // returns at once, and nothing is reported as watched, written or changed.
    if (inotify_ < 0)
        return;
    notifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // changed is emitted only when a drained event concerned a recorded name, a queue
        // overflow, or a watch going away; events for other files in a watched folder stay silent.
        if (readEvents())
            emit changed();
    });
}

PathWatcher::~PathWatcher()
{
    if (inotify_ >= 0)
        ::close(inotify_);
}

void PathWatcher::setPaths(const std::vector<std::string> &paths)
{
    if (inotify_ < 0)
        return;
    // Adding a folder watched already gives its watch back.
    std::map<int, std::set<std::string>> names;
    for (const std::string &path : paths) {
        const auto [folder, name] = splitPath(path);
        // With IN_MASK_ADD these events are added to any mask the folder's watch already has, so
        // two paths in one folder share one id and both names go into its set.
        const int id = ::inotify_add_watch(inotify_, folder.c_str(), FOLDER_EVENTS | IN_MASK_ADD);
        // A folder that cannot be watched, for instance one that does not exist, leaves the path
        // without its folder watch.
        if (id >= 0)
            names[id].insert(name);
        // Its events carry no name.
        const int fileId = ::inotify_add_watch(inotify_, path.c_str(), FILE_EVENTS | IN_MASK_ADD);
        // A file that does not exist yet gets no watch of its own; its folder's watch still sees
        // it created.
        if (fileId >= 0)
            names[fileId].insert(std::string());
    }
    // Old watches that no new path gave back are removed; an id returned again is kept, so its
    // kernel watch carries on without a gap.
    for (const auto &[id, unused] : names_) {
        if (!names.contains(id))
            ::inotify_rm_watch(inotify_, id);
    }
    names_ = std::move(names);
    // Writes in progress are kept only for the watches that remain.
    std::erase_if(writing_, [this](const auto &written) { return !names_.contains(written.first); });
}

bool PathWatcher::isWatching() const
{
    return !names_.empty();
}

bool PathWatcher::isBeingWritten() const
{
    return !writing_.empty();
}

bool PathWatcher::takeChanges()
{
    return readEvents();
}

bool PathWatcher::readEvents()
{
    bool relevant = false;
    // Aligned for inotify_event, so each record can be read in place.
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    for (;;) {
        const ssize_t size = ::read(inotify_, buffer.data(), buffer.size());
        // The descriptor is non-blocking, so once the queue is empty read fails and the loop ends;
        // any other error ends it too.
        if (size <= 0)
            break;
        for (ssize_t at = 0; at < size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + at);
            // Each record is its header followed by len bytes of name, padding included, so the
            // next record starts right after them.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // An overflowed queue has lost events, so anything may have changed.
            if (event->mask & IN_Q_OVERFLOW) {
                relevant = true;
                continue;
            }
            const auto folder = names_.find(event->wd);
            if (folder == names_.end())
                continue; // a watch given up already
            // A watched folder or file deleted or moved counts as a change; IN_IGNORED follows
            // when the kernel drops a watch, so its names and its writes in progress go with it.
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                relevant = true;
                if (event->mask & IN_IGNORED) {
                    std::erase_if(writing_, [event](const auto &written) { return written.first == event->wd; });
                    names_.erase(folder);
                }
                continue;
            }
            // A file's own watch carries no name, which matches the empty name recorded for it; a
            // folder's events name the entry.
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            if (!folder->second.contains(name))
                continue; // another file of the folder
            relevant = true;
            // The write mark is added before it is removed, so an event that has both IN_MODIFY
            // and a closing or renaming bit leaves the name not being written.
            if (event->mask & IN_MODIFY)
                writing_.insert({event->wd, name});
            if (event->mask & (IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE))
                writing_.erase({event->wd, name});
        }
    }
    return relevant;
}

#else

PathWatcher::PathWatcher(QObject *parent)
    : QObject(parent),
      watcher_(new QFileSystemWatcher(this))
{
    // Both the watched file and its folder report through the one changed signal.
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &PathWatcher::changed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &PathWatcher::changed);
}

PathWatcher::~PathWatcher() = default;

// Without a way to watch a folder by bytes, paths go through Qt's names.
void PathWatcher::setPaths(const std::vector<std::string> &paths)
{
    // Every previous path is dropped and the new ones are added; the watcher takes only paths that
    // exist now, so a missing one stays unwatched until setPaths is called again.
    const QStringList watched = watcher_->files() + watcher_->directories();
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    for (const std::string &path : paths) {
        const QString file = QFile::decodeName(QByteArray::fromStdString(path));
        const QString folder = QFile::decodeName(QByteArray::fromStdString(splitPath(path).first));
        for (const QString &each : {folder, file}) {
            // The contains checks keep a folder shared by two paths, or a path given twice, from
            // being added again.
            if (QFileInfo::exists(each) && !watcher_->files().contains(each)
                && !watcher_->directories().contains(each))
                watcher_->addPath(each);
        }
    }
}

bool PathWatcher::isWatching() const
{
    // Only a watched folder counts; a file watched without its folder does not.
    return !watcher_->directories().isEmpty();
}

bool PathWatcher::isBeingWritten() const
{
    // No close-after-write is reported here, so a writer in progress cannot be told apart.
    return false;
}

bool PathWatcher::takeChanges()
{
    // Changes reach the caller only through the watcher's signals, so there are none to take.
    return false;
}

#endif
