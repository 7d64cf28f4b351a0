#pragma once

#include "line_source.h"

#include <chrono>
#include <string>

#include <sys/types.h>

// A log followed by its name, as tail -F follows it: lines appended from the
// end it had when the watch began, a file cut short read again from its
// start, a file renamed away read to its end and the new one under the name
// read from its start, and a file that does not exist yet waited for. Files
// give no descriptor to wait on, so the source looks every LOOK_EVERY.
class FileSource : public LineSource {
public:
    static constexpr std::chrono::milliseconds LOOK_EVERY{100};

    FileSource(std::string path, SourceListener &listener, LinePatterns patterns,
        std::optional<SourceHealth::Duration> stale);
    ~FileSource() override;

    void start() override;
    [[nodiscard]] Wait waitFor() const override { return {}; }
    [[nodiscard]] std::optional<Deadline> deadline() const override;
    void process() override;
    // Reads what came since the last look first.
    void stop() override;

private:
    // fromEnd: only what is appended from now on.
    bool open(bool fromEnd);
    void close();
    // False when the read failed, which closes the file.
    bool readToEnd();

    std::string path_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    Deadline nextLook_{};
};
