#pragma once

#include "line_source.h"

#include <string>

// A line stream from a TCP server (a serial-to-network gateway). Refused,
// closed or broken, it is lost and connected again with a backoff.
class TcpSource : public LineSource {
public:
    // How long a connection may take to be made.
    static constexpr std::chrono::seconds CONNECT_TIMEOUT{10};

    TcpSource(std::string host, std::string port, SourceListener &listener, LinePatterns patterns,
        std::optional<SourceHealth::Duration> stale);

    void start() override;
    [[nodiscard]] Wait waitFor() const override { return {stream_, connecting_}; }
    [[nodiscard]] std::optional<Deadline> deadline() const override;
    void process() override;

private:
    void connect();
    // While connecting too.
    void lose(int error);

    std::string host_;
    std::string port_;
    bool connecting_ = false;
    Deadline connectBy_{};
};
