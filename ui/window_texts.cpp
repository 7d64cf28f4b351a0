/*
 * Turns the decoder's and table loader's results into the texts the window and its reports show:
 * refused pastes, invalid codes, table faults, load failures, an error's definition lines and the
 * spoken summary. Each function formats one value into a translated string. Bytes from outside
 * become QString as UTF-8, and text echoed from a paste or a file's column is made terminal-safe
 * first. The invalid-code message comes from one marked source string, translated for the window
 * and left as written for a report.
 */
#include "window_texts.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "error_text_file.h"
#include "text_encoding.h"

namespace {

QString fromBytes(std::string_view bytes)
{
    // QString::fromUtf8 replaces invalid UTF-8 sequences rather than failing, so any bytes give
    // some text.
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// QT_TRANSLATE_NOOP only marks the string for extraction under the WindowTexts context; it is
// translated later, by tr, only where it is shown in the window.
const char *const INVALID_CODE = QT_TRANSLATE_NOOP("WindowTexts", "\"%1\" is an invalid integer");

} // namespace

QString WindowTexts::pasteRefused(const PastedCode &pasted)
{
    // Enough of the text to recognise it, shown so that a line end cannot
    // break the message.
    constexpr std::size_t ECHO_BYTES = 40;
    std::string echo;
    appendTerminalSafe(echo, shortenedForEcho(pasted.text, ECHO_BYTES));
    QString why;
    switch (pasted.refusal) {
    case PasteRefusal::BlankInside: why = tr("a code has no blanks or line breaks inside."); break;
    case PasteRefusal::NotLetterOrDigit: why = tr("a code has only letters and digits."); break;
    case PasteRefusal::NotAscii: why = tr("a code has only the digits 0-9 and A-F."); break;
    case PasteRefusal::TooManyDigits: why = tr("a code has at most %1 digits.").arg(CODE_DIGITS); break;
    case PasteRefusal::TooManyCharacters:
        why = tr("a code has at most %1 characters.").arg(CODE_DIGITS);
        break;
    // None leaves the reason empty, so the message ends after the colon.
    case PasteRefusal::None: break;
    }
    return tr("\"%1\" was not pasted: %2").arg(fromBytes(echo), why);
}

QString WindowTexts::invalidCode(std::string_view digits)
{
    // The digits get a leading '$': "1A" gives "$1A" quoted before "is an invalid integer".
    return tr(INVALID_CODE).arg(QLatin1Char('$') + fromBytes(digits));
}

std::string WindowTexts::invalidCodeInReport(std::string_view digits)
{
    // The same words in the source language, so a report reads alike whatever the user's language;
    // the source string is ASCII, so Latin-1 reads it unchanged.
    return QString::fromLatin1(INVALID_CODE).arg(QLatin1Char('$') + fromBytes(digits)).toStdString();
}

QString WindowTexts::tableProblem(TableProblem problem)
{
    switch (problem) {
    case TableProblem::NoHeader: return tr("no header row");
    case TableProblem::NoBitColumn: return tr("no \"bit\" column in the header");
    case TableProblem::NoTextColumn: return tr("no \"text\" column in the header");
    case TableProblem::ColumnTwice: return tr("a column named twice in the header");
    case TableProblem::HeaderNotFirst:
        return tr("the header must be the first row: delete the rows above it");
    case TableProblem::BitEmpty: return tr("the bit cell is empty");
    case TableProblem::BitNotANumber:
        return tr(
            "is not a bit number (0 to 31) or a mask (0x00000400 or 00000400)", "after the cell, quoted");
    case TableProblem::BitOutOfRange: return tr("the bit is outside 0 to 31");
    case TableProblem::MaskNotOneBit: return tr("the mask does not have exactly one bit set");
    case TableProblem::BitTwice: return tr("the bit is given twice");
    case TableProblem::UnterminatedQuote: return tr("a quoted field has no closing quote");
    case TableProblem::StrayQuote: return tr("text after the closing quote of a quoted field");
    case TableProblem::TooManyFields: return tr("more fields than the header");
    case TableProblem::TooLarge: return tr("the file is larger than 1 MiB");
    case TableProblem::SpreadsheetFile: return tr("this is a spreadsheet file, not CSV: save it as CSV");
    case TableProblem::Utf16WithoutMark:
        return tr("UTF-16 without a byte order mark: save it as UTF-8 or Unicode text");
    case TableProblem::NulByte: return tr("a NUL byte: this is not a text file; save the table as CSV");
    }
    // A value outside the enumerators gives an empty text.
    return {};
}

QString WindowTexts::tableFault(const TableFault &fault)
{
    QString problem = tableProblem(fault.problem);
    // Only this problem quotes the offending cell, escaped, before the reason: a cell x1 gives
    // "\"x1\" is not a bit number ...".
    if (fault.problem == TableProblem::BitNotANumber)
        problem = QStringLiteral("\"%1\" %2").arg(fromBytes(escapedCell(fault.cell)), problem);
    if (fault.line == 0)
        return problem;
    if (fault.row == 0 || fault.row == fault.line)
        return tr("line %1: %2", "a line of an error table, what is wrong there")
            .arg(fault.line)
            .arg(problem);
    return tr("line %1 (row %2): %3", "a line of an error table, the spreadsheet's row, what is wrong there")
        .arg(fault.line)
        .arg(fault.row)
        .arg(problem);
}

QString WindowTexts::unusedColumn(std::string_view column)
{
    std::string safe;
    // The column name comes from the file, so it is made terminal-safe before being quoted.
    appendTerminalSafe(safe, column);
    return tr("Column \"%1\" is not used; the columns are bit, text, severity, cause, remedy")
        .arg(fromBytes(safe));
}

QString WindowTexts::loadingReport(std::string_view path, const LoadFailure &failure)
{
    const QString file = fromBytes(path);
    QString message;
    // The bracketed kind is EFOpenError unless an unreadable file or an exception sets another; a
    // bad table carries no kind and returns early.
    QString kindName = QStringLiteral("EFOpenError");
    switch (failure.kind) {
    case LoadFailure::Kind::FolderUnknown: message = tr("The program's own folder is unknown"); break;
    case LoadFailure::Kind::NotRegular: message = tr("\"%1\" is not a regular file").arg(file); break;
    case LoadFailure::Kind::CannotOpen: message = tr("Unable to open file \"%1\"").arg(file); break;
    case LoadFailure::Kind::CannotRead:
        message = tr("Unable to read file \"%1\"").arg(file);
        kindName = QStringLiteral("EReadError");
        break;
    case LoadFailure::Kind::BadTable: {
        // Without a recorded fault, a default-constructed one is formatted in its place.
        const TableFault fault = failure.tableFault.value_or(TableFault{});
        return tr("Loading ErrorCodes from file \"%1\" failed!").arg(file) + QLatin1Char('\n')
            + tableFault(fault);
    }
    case LoadFailure::Kind::Exception:
        message = fromBytes(failure.reason);
        kindName = QStringLiteral("Exception");
        break;
    }
    // For example, an unopenable a.csv gives "Loading ErrorCodes from file "a.csv" failed!", a
    // line break, then "Unable to open file "a.csv" [EFOpenError]".
    return tr("Loading ErrorCodes from file \"%1\" failed!").arg(file) + QLatin1Char('\n') + message
        + QStringLiteral(" [") + kindName + QLatin1Char(']');
}

namespace {

// A spreadsheet's cell may hold line breaks of any kind; shown, they are one.
QString withLineFeeds(std::string_view bytes)
{
    // CR LF is replaced first so that it becomes one line feed, not two: "a\r\nb\rc" gives
    // "a\nb\nc".
    return fromBytes(bytes)
        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

QStringList WindowTexts::definitionLines(const ActiveError &error)
{
    // Only the parts the table gave are listed, always in the order severity, cause, remedy; with
    // none of them the list is empty.
    QStringList lines;
    if (!error.severity.empty())
        lines << tr("Severity: %1").arg(withLineFeeds(error.severity));
    if (!error.cause.empty())
        lines << tr("Cause: %1").arg(withLineFeeds(error.cause));
    if (!error.remedy.empty())
        lines << tr("Remedy: %1").arg(withLineFeeds(error.remedy));
    return lines;
}

QString WindowTexts::noText()
{
    return tr("No text");
}

QString WindowTexts::spokenSummary(const ErrorReport &report)
{
    // An undecoded code gives an empty summary, which SpokenSummary's speak skips.
    if (!report.decoded())
        return {};
    if (report.active.empty())
        return tr("No active errors");
    QStringList texts;
    // A missing text reads "bit N: no text", an empty text just "bit N", and any other text is
    // said as it stands.
    for (const ActiveError &error : report.active)
        texts << (!error.text         ? tr("bit %1: no text").arg(error.bit)
                : error.text->empty() ? tr("bit %1").arg(error.bit)
                                      : fromBytes(*error.text));
    // %n picks the plural form from the count: two errors give "2 active: bit 3; bit 5: no text".
    return tr("%n active: %1", nullptr, int(report.active.size())).arg(texts.join(QStringLiteral("; ")));
}
