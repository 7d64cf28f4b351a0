#pragma once

#include "byte_streams.h"
#include "error_history.h"
#include "report_formatter.h"
#include "source.h"

#include <cstdint>
#include <optional>
#include <string>

// What --watch prints of a source: each change with the time it was seen
// (the first code with its whole state), or with --history each error raised
// or cleared and at the end each error's summary; and each event of the
// source; in one format, written out at once for whoever reads live.
class WatchPrinter : public SourceListener {
public:
    WatchPrinter(
        const ReportFormatter &formatter, OutputStream &output, MessageStream &messages, bool history);

    void codeSeen(std::uint32_t code, SeenTime seen) override;
    void notACode(std::string_view text, SeenTime seen) override;
    void lineSkipped(std::string_view why, SeenTime seen) override;
    void sourceEvent(const SourceEvent &event) override;

    // False once a write failed, which was told.
    [[nodiscard]] bool goesOn() const { return !failed_; }
    // Writes out what is left (with --history, the summaries); false when
    // output was lost.
    bool finish();

private:
    void writeOut();

    const ReportFormatter &formatter_;
    OutputStream &output_;
    MessageStream &messages_;
    std::optional<ErrorHistory> history_;
    bool first_ = true;
    std::uint32_t previous_ = 0;
    bool failed_ = false;
    std::string time_;
    std::string piece_;
};
