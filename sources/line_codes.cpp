#include "line_codes.h"

#include "source_health.h"

#include "error_code_decoder.h"

#include <utility>

LineCodes::LineCodes(CodeFinder finder, SourceHealth &health) : finder_(std::move(finder)), health_(health)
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
    finder_(line, [this, seen](std::string_view text) {
        std::string_view digits = text;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits.remove_prefix(2);
        if (const std::optional<std::uint32_t> code = parseErrorCode(digits))
            health_.codeSeen(*code, seen);
        else
            health_.listener().notACode(text, seen);
    });
    return true;
}
