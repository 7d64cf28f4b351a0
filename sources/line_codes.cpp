/*
 * Turns a stream of bytes into lines and reports the codes found in each line to SourceHealth.
 * splitter_ cuts the bytes into lines, finder_ finds candidate codes in each line, and each
 * candidate is parsed. With a unit pattern, the line's unit goes along with each report.
 */
#include "line_codes.h"

#include "source_health.h"

#include "error_code_decoder.h"

#include <optional>
#include <string>

LineCodes::LineCodes(LinePatterns patterns, SourceHealth &health)
    : finder_(patterns.code),
      unitPattern_(patterns.unit),
      health_(health)
{
}

void LineCodes::feed(std::string_view bytes, SeenTime seen)
{
    splitter_.feed(bytes, [this, seen](std::string_view line) { return takeLine(line, seen); });
}

void LineCodes::endStream(SeenTime seen)
{
    splitter_.finish([this, seen](std::string_view line) { return takeLine(line, seen); });
    // After finish, a fresh splitter makes the next feed start with no leftover bytes.
    splitter_ = LineSplitter(MAX_LINE_BYTES);
}

void LineCodes::dropOpenLine()
{
    splitter_ = LineSplitter(MAX_LINE_BYTES);
}

bool LineCodes::takeLine(std::string_view line, SeenTime seen)
{
    std::optional<std::string_view> unit; // the line's, once a code needs it
    // The unit is looked up at most once per line, and only when a found code needs it. It is the
    // first non-empty match, or empty if there is none.
    const auto unitOfLine = [this, line, &unit]() {
        if (!unit) {
            unit.emplace();
            unitPattern_->forEachCode(line, [&unit, line](std::size_t at, std::size_t length) {
                if (unit->empty())
                    unit = line.substr(at, length);
            });
        }
        return *unit;
    };
    const std::string skipped = finder_.forEachCode(line, [this, seen, &unitOfLine](const FoundCode &found) {
        const std::optional<std::uint32_t> code = parseErrorCode(found.digits);
        if (code && unitPattern_ == nullptr)
            health_.codeSeen(*code, seen);
        else if (code)
            health_.unitCodeSeen(unitOfLine(), *code, seen);
        else if (unitPattern_ == nullptr)
            health_.listener().notACode(found.text, seen);
        else
            health_.listener().unitNotACode(unitOfLine(), found.text, seen);
    });
    if (!skipped.empty())
        health_.listener().lineSkipped(skipped, seen);
    // Always returns true, so every line is taken.
    return true;
}
