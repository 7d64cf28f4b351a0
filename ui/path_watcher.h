#pragma once

#include <QObject>

#include <map>
#include <set>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QSocketNotifier;

// Tells when any of some paths may have changed. Each path is watched
// through its folder, by name: a save in place, a file renamed over it, a
// link retargeted, a deletion and a return all show there, whatever the
// path held before. Paths are bytes, as the file system takes them.
class PathWatcher : public QObject {
    Q_OBJECT

public:
    explicit PathWatcher(QObject *parent);
    ~PathWatcher() override;

    // Replaces the paths watched.
    void setPaths(const std::vector<std::string> &paths);
    [[nodiscard]] bool isWatching() const;
    // Whether a writer has changed one of the paths and not yet closed it
    // (known on Linux only).
    [[nodiscard]] bool isBeingWritten() const;
    // Takes the changes that happened since the last event was delivered,
    // so that a read can tell whether the file moved under it.
    [[nodiscard]] bool takeChanges();

signals:
    void changed();

private:
#ifdef __linux__
    bool readEvents();

    // The names watched in each watched folder, by inotify watch; a file
    // watched itself has the empty name.
    std::map<int, std::set<std::string>> names_;
    std::set<std::pair<int, std::string>> writing_;
    int inotify_ = -1;
    QSocketNotifier *notifier_ = nullptr;
#else
    QFileSystemWatcher *watcher_ = nullptr;
#endif
};
