#pragma once

#include "byte_streams.h"
#include "history_writer.h"
#include "named_units.h"
#include "report_formatter.h"
#include "source.h"

#include <cstdint>
#include <optional>
#include <string>

// What --watch prints of a source: each change with the time it was seen
// (the first code with its whole state), or with --history each error raised
// or cleared and at the end each error's summary; and each event of the
// source; in one format, written out at once for whoever reads live. Where a
// line stream holds several devices, each has its changes or its history,
// and each line or object names it.
class WatchPrinter : public SourceListener {
public:
    // terminalSafe: a device's name is shown with its control characters escaped.
    WatchPrinter(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages,
        bool history, bool terminalSafe = false);

    void codeSeen(std::uint32_t code, SeenTime seen) override;
    void unitCodeSeen(std::string_view unit, std::uint32_t code, SeenTime seen) override;
    void notACode(std::string_view text, SeenTime seen) override;
    void unitNotACode(std::string_view unit, std::string_view text, SeenTime seen) override;
    void lineSkipped(std::string_view why, SeenTime seen) override;
    void sourceEvent(const SourceEvent &event) override;

    // False once a write failed, which was told.
    [[nodiscard]] bool goesOn() const { return !failed_; }
    // Writes out what is left (with --history, the summaries); false when
    // output was lost.
    bool finish();

private:
    struct Unit {
        std::string name; // as shown
        bool first = true;
        std::uint32_t previous = 0;
    };
    void take(std::string_view unit, std::uint32_t code, SeenTime seen);
    void tellNotACode(std::string_view unit, std::string_view text, SeenTime seen);
    void writeOut();

    const ReportFormatter &formatter_;
    OutputStream &output_;
    MessageStream &messages_;
    // --history: the engine of a log's history, fed the codes as seen.
    std::optional<HistoryWriter> history_;
    NamedUnits<Unit> units_;
    bool failed_ = false;
    std::string time_;
    std::string piece_;
};
