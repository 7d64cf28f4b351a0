#include "terminal_texts.h"

#include <system_error>

namespace TerminalTexts {

void appendInvalidCode(std::string &message, std::string_view text)
{
    message += "\"$";
    message += text;
    message += "\" is an invalid integer";
}

std::string invalidCode(std::string_view text)
{
    std::string message;
    appendInvalidCode(message, text);
    return message;
}

std::string notABit(std::string_view text)
{
    std::string message = "\"";
    message += text;
    message += "\" is not a bit (0 to 31)";
    return message;
}

std::string writeError(std::string_view reason)
{
    return "write error: " + std::string(reason);
}

std::string readError(std::string_view input, std::string_view reason)
{
    std::string message(input);
    if (!message.empty())
        message += ": ";
    message += "read error: ";
    message += reason;
    return message;
}

std::string_view tableProblemText(TableProblem problem)
{
    switch (problem) {
    case TableProblem::NoHeader: return "no header row";
    case TableProblem::NoBitColumn: return "no \"bit\" column in the header";
    case TableProblem::NoTextColumn: return "no \"text\" column in the header";
    case TableProblem::ColumnTwice: return "a column named twice in the header";
    case TableProblem::BitNotANumber:
        return "the bit is not a number (0 to 31, or a mask such as 0x00000400)";
    case TableProblem::BitOutOfRange: return "the bit is outside 0 to 31";
    case TableProblem::MaskNotOneBit: return "the mask does not have exactly one bit set";
    case TableProblem::BitTwice: return "the bit is given twice";
    case TableProblem::UnterminatedQuote: return "a quoted field has no closing quote";
    case TableProblem::StrayQuote:
        return "a quote inside a field that is not quoted, or after a closing quote";
    case TableProblem::TooManyFields: return "more fields than the header";
    case TableProblem::TooLarge: return "the file is larger than 1 MiB";
    case TableProblem::TextOverLines: return "the text has a line break (a cell shows one line)";
    }
    return "unknown problem";
}

LoadingReport loadingReportLines(std::string_view path, const LoadFailure &failure)
{
    const std::string file(path);
    std::string message;
    std::string_view kindName = "EFOpenError";
    switch (failure.kind) {
    case LoadFailure::Kind::FolderUnknown: message = "The program's own folder is unknown"; break;
    case LoadFailure::Kind::NotRegular: message = "\"" + file + "\" is not a regular file"; break;
    case LoadFailure::Kind::CannotOpen: message = "Unable to open file \"" + file + "\""; break;
    case LoadFailure::Kind::CannotRead:
        message = "Unable to read file \"" + file + "\"";
        kindName = "EReadError";
        break;
    case LoadFailure::Kind::BadTable: {
        const TableFault fault = failure.tableFault.value_or(TableFault{});
        return {"Loading ErrorCodes from file \"" + file + "\" failed!",
            "line " + std::to_string(fault.line) + ": " + std::string(tableProblemText(fault.problem))};
    }
    case LoadFailure::Kind::Exception:
        // Its reason is all there is to say.
        return {"Loading ErrorCodes from file \"" + file + "\" failed!", failure.reason + " [Exception]"};
    }
    if (!failure.reason.empty())
        message += ": " + failure.reason;
    return {"Loading ErrorCodes from file \"" + file + "\" failed!",
        message + " [" + std::string(kindName) + "]"};
}

std::string_view sourceEventName(SourceEvent::Kind kind)
{
    switch (kind) {
    case SourceEvent::Kind::Lost: return "lost";
    case SourceEvent::Kind::Back: return "back";
    case SourceEvent::Kind::Stale: return "stale";
    }
    return {};
}

std::string lostReason(const SourceEvent &event)
{
    if (!event.words.empty())
        return event.words;
    if (event.error != 0)
        return std::generic_category().message(event.error);
    return "closed by the other end";
}

} // namespace TerminalTexts
