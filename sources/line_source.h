#pragma once

#include "line_codes.h"
#include "source.h"
#include "source_health.h"

#include <optional>

// What the sources that read lines from a descriptor share: the reading, the
// lines and their codes, and the source's health.
class LineSource : public Source {
public:
    ~LineSource() override;
    void stop() override;

protected:
    enum class Read { Some, Nothing, End, Failed };

    LineSource(SourceListener &listener, LinePatterns patterns, std::optional<SourceHealth::Duration> stale);

    // Reads what fd holds now, a bounded amount so that the loop stays live;
    // Some when anything came, else why not (error: the errno of Failed).
    Read readAvailable(int fd, int &error);
    // The earlier of the stale deadline and due, if any.
    [[nodiscard]] std::optional<Deadline> withStale(std::optional<Deadline> due) const;

    // A stream that is lost when it ends or fails (a serial port, a TCP
    // connection), open in stream_: reads what it holds now, and loses it
    // at its end or on an error.
    void readStream();
    // Closes the stream, its last line told, and tells the loss (error 0:
    // the other end closed it).
    void loseStream(int error);

    SourceHealth health_;
    LineCodes lines_;
    int stream_ = -1;
};
