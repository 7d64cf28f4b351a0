/*
 * Follows a file by its path, polling once every LOOK_EVERY. start opens the file at its end. Each
 * process call that falls due reads whatever is new, then checks whether the file shrank or
 * whether the path now names a different device and inode. Failures close the descriptor and are
 * reported to health_, and the next look reopens the file from its start.
 */
#include "file_source.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using std::chrono::steady_clock;

FileSource::FileSource(std::string path, SourceListener &listener, LinePatterns patterns,
    std::optional<SourceHealth::Duration> stale)
    : LineSource(listener, patterns, stale),
      path_(std::move(path))
{
}

FileSource::~FileSource()
{
    close();
}

void FileSource::start()
{
    health_.start();
    // The first look comes one interval after start, not straight away.
    nextLook_ = steady_clock::now() + LOOK_EVERY;
    open(true);
}

std::optional<Deadline> FileSource::deadline() const
{
    return withStale(nextLook_);
}

bool FileSource::open(bool fromEnd)
{
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        health_.lost(errno);
        return false;
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        // status starts zeroed, so a failed fstat never passes as a directory and errno is
        // reported instead.
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(fd);
        health_.lost(error);
        return false;
    }
    // Only the first open skips to the end. A reopened file is treated as new and read whole.
    if (fromEnd)
        ::lseek(fd, 0, SEEK_END);
    fd_ = fd;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    health_.back();
    return true;
}

void FileSource::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool FileSource::readToEnd()
{
    int error = 0;
    Read read = Read::Some;
    // Reading continues until readAvailable reports anything other than Some.
    while (read == Read::Some)
        read = readAvailable(fd_, error);
    if (read != Read::Failed)
        return true;
    close();
    // The partial line is dropped so that it is not joined to bytes read after a reopen.
    lines_.dropOpenLine();
    health_.lost(error);
    return false;
}

void FileSource::process()
{
    const Deadline now = steady_clock::now();
    if (now >= nextLook_) {
        nextLook_ = now + LOOK_EVERY;
        if (fd_ < 0) {
            if (open(false))
                readToEnd();
        } else if (readToEnd()) {
            struct stat status { };
            // Cut short (copytruncate): what follows is new.
            if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)
                && status.st_size < ::lseek(fd_, 0, SEEK_CUR)) {
                ::lseek(fd_, 0, SEEK_SET);
                lines_.dropOpenLine();
                readToEnd();
            }
            // Renamed away and made again under the name: the old file's
            // last lines, then the new one from its start. While nothing has
            // the name, the old file is still the one written to.
            if (fd_ >= 0 && ::stat(path_.c_str(), &status) == 0
                && (status.st_dev != device_ || status.st_ino != inode_)) {
                // The old file's unfinished last line is flushed before switching files. If stat
                // fails because nothing has the name, the old file stays open.
                lines_.endStream(std::chrono::system_clock::now());
                close();
                if (open(false))
                    readToEnd();
            }
        }
    }
    // Staleness is checked on every call, including calls between looks.
    health_.checkStale();
}

void FileSource::stop()
{
    // A final read takes in the lines written since the last look before the base class stops.
    if (fd_ >= 0)
        readToEnd();
    LineSource::stop();
}
