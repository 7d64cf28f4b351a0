/*
 * Builds the fixed English messages the terminal prints from plain strings and from the core's
 * reports: invalid or overlong codes, bad bit numbers, read and write failures, refused error
 * tables, failed loads of the texts, and source events under --watch. Each function only assembles
 * text and returns or appends it; none writes anything itself. Load failures are worded in two
 * lines by loadingReportLines, which hands a bad table to tableFaultText; that adds a line and row
 * prefix and the offending cell where the fault carries them.
 */
#include "terminal_texts.h"

#include "text_encoding.h"

#include <system_error>

namespace TerminalTexts {

void appendInvalidCode(std::string &message, std::string_view text)
{
    message += "\"$";
    message += text;
    message += "\" is an invalid integer";
}

std::string echoedCode(std::string_view text)
{
    // When the cut leaves the echo shorter than the text, "..." marks it; a text the cut leaves
    // whole is echoed as it is, with no suffix.
    std::string echo(cutAtCharacter(text, MAX_ECHO_BYTES));
    if (echo.size() < text.size())
        echo += "...";
    return echo;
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
    // With input "codes.txt" the message reads "codes.txt: read error: <reason>"; with an empty
    // input it starts at "read error: ".
    if (!message.empty())
        message += ": ";
    message += "read error: ";
    message += reason;
    return message;
}

namespace {

std::string_view tableProblemText(TableProblem problem)
{
    switch (problem) {
    case TableProblem::NoHeader: return "no header row";
    case TableProblem::NoBitColumn: return "no \"bit\" column in the header";
    case TableProblem::NoTextColumn: return "no \"text\" column in the header";
    case TableProblem::ColumnTwice: return "a column named twice in the header";
    case TableProblem::HeaderNotFirst: return "the header must be the first row: delete the rows above it";
    case TableProblem::BitEmpty: return "the bit cell is empty";
    case TableProblem::BitNotANumber:
        return "is not a bit number (0 to 31) or a mask (0x00000400 or 00000400)";
    case TableProblem::BitOutOfRange: return "the bit is outside 0 to 31";
    case TableProblem::MaskNotOneBit: return "the mask does not have exactly one bit set";
    case TableProblem::BitTwice: return "the bit is given twice";
    case TableProblem::UnterminatedQuote: return "a quoted field has no closing quote";
    case TableProblem::StrayQuote: return "text after the closing quote of a quoted field";
    case TableProblem::TooManyFields: return "more fields than the header";
    case TableProblem::TooLarge: return "the file is larger than 1 MiB";
    case TableProblem::SpreadsheetFile: return "this is a spreadsheet file, not CSV: save it as CSV";
    case TableProblem::Utf16WithoutMark:
        return "UTF-16 without a byte order mark: save it as UTF-8 or Unicode text";
    case TableProblem::NulByte: return "a NUL byte: this is not a text file; save the table as CSV";
    }
    // Reached only for a value outside the listed enumerators, so some text always comes back.
    return "unknown problem";
}

} // namespace

std::string tableFaultText(const TableFault &fault)
{
    std::string text;
    if (fault.line != 0) {
        text = "line " + std::to_string(fault.line);
        if (fault.row != 0 && fault.row != fault.line)
            text += " (row " + std::to_string(fault.row) + ")";
        text += ": ";
    }
    // This problem's wording begins "is not a bit number", so the offending cell, passed through
    // escapedCell, is set before it in quotes as its subject.
    if (fault.problem == TableProblem::BitNotANumber) {
        text += '"';
        text += escapedCell(fault.cell);
        text += "\" ";
    }
    text += tableProblemText(fault.problem);
    return text;
}

std::string_view noTextsForTable()
{
    return "no error texts to print as a table";
}

std::string unusedColumn(std::string_view path, std::string_view column)
{
    std::string text(path);
    text += ": column \"";
    // Only the column goes through appendTerminalSafe; the path is appended as given.
    appendTerminalSafe(text, column);
    text += "\" is not used; the columns are bit, text, severity, cause, remedy";
    return text;
}

LoadingReport loadingReportLines(std::string_view path, const LoadFailure &failure)
{
    const std::string file(path);
    std::string message;
    // Every kind that reaches the common tail is tagged EFOpenError, except CannotRead, which
    // switches it to EReadError.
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
        // A bad table with no recorded fault is worded from a default-constructed TableFault.
        const TableFault fault = failure.tableFault.value_or(TableFault{});
        return {"Loading ErrorCodes from file \"" + file + "\" failed!", tableFaultText(fault)};
    }
    case LoadFailure::Kind::Exception:
        // Its reason is all there is to say.
        return {"Loading ErrorCodes from file \"" + file + "\" failed!", failure.reason + " [Exception]"};
    }
    // Example: CannotOpen on "a.txt" with reason "No such file or directory" gives "Unable to open
    // file "a.txt": No such file or directory [EFOpenError]"; an empty reason drops the colon
    // part.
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
    // The most specific reason wins: the source's own words first, then the errno text from
    // std::generic_category(), and only when both are absent the fixed closed-by-peer wording.
    if (!event.words.empty())
        return event.words;
    if (event.error != 0)
        return std::generic_category().message(event.error);
    return "closed by the other end";
}

} // namespace TerminalTexts
