#include "line_codes.h"

#include "source_health.h"

#include "error_code_decoder.h"

#include <string>

LineCodes::LineCodes(const CodePattern *pattern, SourceHealth &health) : finder_(pattern), health_(health)
{
}

void LineCodes::feed(std::string_view bytes, SeenTime seen)
{
    splitter_.feed(bytes, [this, seen](std::string_view line) { return takeLine(line, seen); });
}

void LineCodes::endStream(SeenTime seen)
{
    splitter_.finish([this, seen](std::string_view line) { return takeLine(line, seen); });
    splitter_ = LineSplitter(MAX_LINE_BYTES);
}

void LineCodes::dropOpenLine()
{
    splitter_ = LineSplitter(MAX_LINE_BYTES);
}

bool LineCodes::takeLine(std::string_view line, SeenTime seen)
{
    const std::string skipped = finder_.forEachCode(line, [this, seen](const FoundCode &found) {
        if (const std::optional<std::uint32_t> code = parseErrorCode(found.digits))
            health_.codeSeen(*code, seen);
        else
            health_.listener().notACode(found.text, seen);
    });
    if (!skipped.empty())
        health_.listener().lineSkipped(skipped, seen);
    return true;
}
