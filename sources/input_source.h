#pragma once

#include "line_source.h"

// Standard input (or any descriptor the caller owns), read as it comes. It
// cannot be opened again, so its end ends the source. Its descriptor is
// shared with whoever started the program and is left blocking: it is read
// only once it is ready.
class InputSource : public LineSource {
public:
    InputSource(
        int fd, SourceListener &listener, LinePatterns patterns, std::optional<SourceHealth::Duration> stale);

    void start() override;
    [[nodiscard]] Wait waitFor() const override;
    [[nodiscard]] std::optional<Deadline> deadline() const override { return withStale(std::nullopt); }
    void process() override;
    [[nodiscard]] bool ended() const override { return ended_; }

private:
    int fd_;
    bool ended_ = false;
};
