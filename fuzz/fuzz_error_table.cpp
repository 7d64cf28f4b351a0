// Error tables, read by libcsv, checked against a reader written here from
// the README's rules alone: the same definitions and unused columns, or the
// same refusal at the same line and row. An accepted table, written out as
// --table writes it, reads back the same. An input that starts with 00 FF
// spells a run in its next four bytes (a count and the byte), put where its
// first 0x01 byte stands: below 4 KiB, or, with the count's bit 20 set, past
// the 1 MiB cap, where the size alone refuses it. A run just below the cap
// would cost each run of it a megabyte's parse (tst_error_table holds the
// cap's edge), and fuzzing would crawl.
#include "error_code_decoder.h"
#include "error_table.h"
#include "text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

void check(bool condition)
{
    // A broken expectation aborts, which the fuzzer records as a crash with this input.
    if (!condition)
        std::abort();
}

std::string expand(std::string_view input)
{
    // Inputs shorter than six bytes, or not starting with 00 FF, pass through unchanged.
    if (input.size() < 6 || input.substr(0, 2) != std::string_view("\0\xff", 2))
        return std::string(input);
    const auto byte = [&input](std::size_t at) { return std::size_t(std::uint8_t(input[at])); };
    // Only bit 20 and the low 12 bits of the spelled count are read, so a run below the cap is at
    // most 4095 bytes. For example, 00 FF 00 00 05 'x' followed by "ab\x01cd" gives "abxxxxxcd".
    const std::size_t spelled = byte(2) << 16 | byte(3) << 8 | byte(4);
    const std::size_t count =
        (spelled & 0x100000) != 0 ? MAX_ERROR_TABLE_BYTES + 1 + (spelled & 0xFFF) : spelled & 0xFFF;
    std::string rest(input.substr(6));
    // Without a 0x01 byte, at is the size of rest, so the run is appended at the end.
    const std::size_t at = std::min(rest.find('\x01'), rest.size());
    if (at < rest.size())
        rest.erase(at, 1);
    rest.insert(at, count, input[5]);
    return rest;
}

struct Reference {
    // What referenceTable reads: either a fault, or definitions indexed by bit together with the
    // headings no column name matches, in first-seen order.
    std::optional<TableFault> fault;
    ErrorDefinitions definitions = ErrorDefinitions(ERROR_FLAG_COUNT);
    std::vector<std::string> unused;
};

std::string lower(std::string_view text)
{
    // Lowers ASCII letters only; every other byte, UTF-8 ones included, stays as it is.
    std::string result(text);
    for (char &c : result)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return result;
}

std::string_view withoutBlanks(std::string_view text)
{
    // Trims spaces and tabs only, so line breaks stay; an all-blank cell gives an empty view.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A header cell's column: its English or German name, any case.
std::string columnOf(std::string_view cell)
{
    // The cell is converted by errorTextAsUtf8 before comparing, so the UTF-8 "maßnahme" in the
    // list can match it; lower leaves the "ß" unchanged.
    const std::string name = lower(errorTextAsUtf8(withoutBlanks(cell)));
    for (const auto &[heading, column] : {std::pair{"bit", "bit"}, {"text", "text"}, {"severity", "severity"},
             {"schweregrad", "severity"}, {"cause", "cause"}, {"ursache", "cause"}, {"remedy", "remedy"},
             {"abhilfe", "remedy"}, {"ma\xc3\x9fnahme", "remedy"}}) {
        if (name == heading)
            return column;
    }
    // An unknown heading gives an empty column name, which the header code lists as unused.
    return {};
}

bool isHeader(const std::vector<std::string> &cells)
{
    // A row is a header when some cell names the bit column and some cell names the text column.
    bool bit = false;
    bool text = false;
    for (const std::string &cell : cells) {
        const std::string column = columnOf(cell);
        bit = bit || column == "bit";
        text = text || column == "text";
    }
    return bit && text;
}

// A bit cell: all digits first, then the range.
std::variant<int, TableProblem> referenceBit(std::string_view field)
{
    std::string_view text = withoutBlanks(field);
    if (text.empty())
        return TableProblem::BitEmpty;
    // Hex is chosen by a 0x prefix with at least one digit after it, or by exactly eight hex
    // digits read as a mask, so "00000010" is bit 4. Anything else is decimal, with a leading '-'
    // noted so it can be refused as out of range.
    const bool prefixed = text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X");
    const std::string_view hexDigits = "0123456789abcdefABCDEF";
    const bool eightHex = text.size() == 8 && text.find_first_not_of(hexDigits) == std::string_view::npos;
    const bool hex = prefixed || eightHex;
    const bool negative = !hex && text[0] == '-';
    text.remove_prefix(prefixed ? 2 : negative ? 1 : 0);
    const std::size_t digitCount = text.size();
    // Digits are checked before range, so decimal "1a" is BitNotANumber while "-5" is
    // BitOutOfRange.
    if (text.empty() || text.find_first_not_of(hex ? hexDigits : "0123456789") != std::string_view::npos)
        return TableProblem::BitNotANumber;
    const std::size_t significant = std::min(text.find_first_not_of('0'), text.size());
    text.remove_prefix(significant);
    if (!hex) {
        // With leading zeros removed, more than two digits or a value above 31 is out of range.
        // After that, any written form longer than two digits is not a number. So "32" and "100"
        // are BitOutOfRange, "007" is BitNotANumber, "07" is 7, and "00" is 0.
        if (negative || text.size() > 2 || (text.empty() ? 0 : std::stoi(std::string(text))) > 31)
            return TableProblem::BitOutOfRange;
        if (digitCount > 2)
            return TableProblem::BitNotANumber;
        return text.empty() ? 0 : std::stoi(std::string(text));
    }
    // Hex with more than eight significant digits is out of range. Otherwise the mask must be
    // exactly one set bit: "0x80000000" is 31, while "0x3" and "0x0" are MaskNotOneBit.
    if (text.size() > 8)
        return TableProblem::BitOutOfRange;
    const unsigned long mask = text.empty() ? 0 : std::stoul(std::string(text), nullptr, 16);
    for (int bit = 0; bit < 32; ++bit) {
        if (mask == 1UL << bit)
            return bit;
    }
    return TableProblem::MaskNotOneBit;
}

// A caption: each run of blanks and line breaks that holds a line break is
// one blank between words, nothing at either end; '&' written "&&".
std::string caption(const std::string &cell)
{
    std::string text;
    std::size_t at = 0;
    while (at < cell.size()) {
        // end is the first byte past a run of blanks and line breaks starting at at; end == at
        // means at holds an ordinary byte.
        const std::size_t end = std::min(cell.find_first_not_of(" \t\r\n", at), cell.size());
        if (end == at) {
            text += cell[at] == '&' ? "&&" : std::string(1, cell[at]);
            ++at;
            continue;
        }
        const std::string_view run = std::string_view(cell).substr(at, end - at);
        // A run without a line break is kept as written, tabs and all. A run with a line break
        // becomes one blank, or nothing at either end of the cell: "a \n b" gives "a b", "a  b"
        // stays, and "\nab\n" gives "ab".
        if (run.find_first_of("\r\n") == std::string_view::npos)
            text += run;
        else if (at > 0 && end < cell.size())
            text += ' ';
        at = end;
    }
    return text;
}

Reference referenceTable(std::string_view bytes)
{
    Reference result;
    // 1 << 20 bytes is the cap; a table of exactly that size is still read. The checks run in the
    // order their faults must match: size, leading signature, UTF-16 without mark, NUL byte, then
    // rows.
    if (bytes.size() > std::size_t{1} << 20) {
        result.fault = wholeFileFault(TableProblem::TooLarge);
        return result;
    }
    // Either leading signature is refused as SpreadsheetFile before any text is read.
    if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")) {
        result.fault = wholeFileFault(TableProblem::SpreadsheetFile);
        return result;
    }
    const std::optional<std::string> utf16 = utf16AsUtf8(bytes);
    // When utf16AsUtf8 gives nothing, zero bytes at alternate places in the first four (the others
    // nonzero) are read as UTF-16 without a mark: "a\0b\0" or "\0a\0b".
    if (!utf16 && bytes.size() >= 4
        && ((bytes[1] == 0 && bytes[3] == 0 && bytes[0] != 0 && bytes[2] != 0)
            || (bytes[0] == 0 && bytes[2] == 0 && bytes[1] != 0 && bytes[3] != 0))) {
        result.fault = wholeFileFault(TableProblem::Utf16WithoutMark);
        return result;
    }
    const std::string_view text = utf16 ? std::string_view(*utf16) : withoutUtf8ByteOrderMark(bytes);

    std::size_t pos = 0;
    std::size_t line = 1;
    const auto atLineEnd = [&] { return pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'); };
    // Steps over one line end, CR LF being one.
    const auto skipLineEnd = [&] {
        pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        ++line;
    };
    const auto lineEnd = [&] { return std::min(text.find_first_of("\r\n", pos), text.size()); };
    // A NUL byte is placed by line: the loop steps over every line end before it, CR LF once, so
    // the fault names the line that holds the NUL.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        while (lineEnd() < nul) {
            pos = lineEnd();
            skipLineEnd();
        }
        result.fault = TableFault{TableProblem::NulByte, line, line, {}};
        return result;
    }
    // Lines that are no rows of the sheet: a sep= line, and those of cells
    // over lines but their first.
    std::size_t notRows = 0;
    std::optional<char> separator;
    if (lineEnd() == 5 && lower(text.substr(0, 4)) == "sep=" && text[4] != '"') {
        separator = text[4];
        pos = 5;
        if (atLineEnd())
            skipLineEnd();
        else
            ++line;
        notRows = 1;
    }
    // Leading lines holding only separator bytes and blanks are skipped: with a known separator,
    // that byte and space; otherwise comma, semicolon, tab or space.
    const std::string emptyRowBytes = separator ? std::string{*separator, ' '} : std::string(",;\t ");
    while (pos < text.size()
        && text.substr(pos, lineEnd() - pos).find_first_not_of(emptyRowBytes) == std::string_view::npos) {
        pos = lineEnd();
        if (pos < text.size())
            skipLineEnd();
    }
    if (!separator) {
        // The header's own: the first line, or one of the nine below it that
        // a title leaves, cut at a separator into bit and text headings.
        const auto cutAt = [](std::string_view line, char by) {
            std::vector<std::string> cells(1);
            for (const char c : line) {
                if (c == by)
                    cells.emplace_back();
                else
                    cells.back() += c;
            }
            for (std::string &cell : cells) {
                if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
                    cell = cell.substr(1, cell.size() - 2);
            }
            return cells;
        };
        std::size_t at = pos;
        // Looks at up to ten lines from pos, trying comma, then semicolon, then tab on each. The
        // first byte that cuts a line into a header wins. This cut honours quotes only where a
        // whole cell is wrapped in them.
        for (int looked = 0; looked < 10 && at < text.size() && !separator; ++looked) {
            const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
            for (const char by : {',', ';', '\t'}) {
                const std::string_view candidate = text.substr(at, end - at);
                if (!separator && candidate.find(by) != std::string_view::npos
                    && isHeader(cutAt(candidate, by)))
                    separator = by;
            }
            at = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        }
        // When no line reads as a header, the first separator byte in the first line is used, or a
        // comma if it has none.
        if (!separator) {
            const std::string_view header = text.substr(pos, lineEnd() - pos);
            const std::size_t first = header.find_first_of(",;\t");
            separator = first == std::string_view::npos ? ',' : header[first];
        }
    }

    // When the first row has no bit column it may be a title. Its fault stays pending while up to
    // nine more rows are searched for a header, and any other fault found meanwhile is reported as
    // this one instead.
    std::optional<TableFault> titleRow;
    int rowsBelowTitle = 0;
    bool haveHeader = false;
    std::size_t headerSize = 0;
    std::vector<std::string> columns;
    // Records the pending title fault if there is one, else this fault, and returns result so the
    // caller can return it at once.
    const auto fail = [&](TableProblem problem, std::size_t at, std::size_t row, std::string cell = {}) {
        result.fault = titleRow ? *titleRow : TableFault{problem, at, row, std::move(cell)};
        return result;
    };
    while (true) {
        // Blank lines are passed over but still count in line and row numbers.
        while (atLineEnd())
            skipLineEnd();
        if (pos == text.size())
            break;
        const std::size_t rowLine = line;
        const std::size_t row = rowLine - notRows;
        std::vector<std::string> fields;
        bool rowEnded = false;
        while (!rowEnded) {
            std::string field;
            // A quoted field: "" inside it gives one quote, and line ends inside are kept as
            // written and advance line.
            if (pos < text.size() && text[pos] == '"') {
                const std::size_t openedAt = line;
                ++pos;
                while (true) {
                    if (pos == text.size())
                        return fail(TableProblem::UnterminatedQuote, openedAt, row);
                    const char c = text[pos];
                    if (c == '"' && text.compare(pos, 2, "\"\"") == 0) {
                        field += '"';
                        pos += 2;
                    } else if (c == '"') {
                        ++pos;
                        break;
                    } else if (c == '\r' || c == '\n') {
                        const std::size_t from = pos;
                        skipLineEnd();
                        field += text.substr(from, pos - from);
                    } else {
                        field += c;
                        ++pos;
                    }
                }
                // After a closing quote, only a separator, a line end or the end of the text may
                // follow. Anything else, as in "ab"c, is a StrayQuote when the quote opened on
                // this line, and otherwise an UnterminatedQuote at the line where it opened.
                if (pos < text.size() && text[pos] != *separator && !atLineEnd()) {
                    // Closed on a later line: the closing quote is missing.
                    return line > openedAt ? fail(TableProblem::UnterminatedQuote, openedAt, row)
                                           : fail(TableProblem::StrayQuote, line, row);
                }
            } else {
                while (pos < text.size() && text[pos] != *separator && !atLineEnd())
                    field += text[pos++];
            }
            // Once a header is known, a field beyond its count is refused before being kept: three
            // headings and a fourth field give TooManyFields, unless a title fault is pending.
            if (haveHeader && !titleRow && fields.size() == headerSize)
                return fail(TableProblem::TooManyFields, rowLine, row);
            fields.push_back(field);
            if (pos < text.size() && text[pos] == *separator) {
                ++pos;
                continue;
            }
            rowEnded = true;
            // A row that spans lines through quoted line breaks adds its extra lines to notRows,
            // so the next row's number counts it as one row.
            notRows += line - rowLine;
            if (atLineEnd())
                skipLineEnd();
        }
        if (titleRow) {
            // A header below a title drops the title fault and is refused as HeaderNotFirst at the
            // header's own line.
            if (isHeader(fields)) {
                titleRow.reset();
                return fail(TableProblem::HeaderNotFirst, rowLine, row);
            }
            // A title is a few rows: the header is looked for no further.
            if (++rowsBelowTitle == 9)
                return fail(TableProblem::NoBitColumn, rowLine, row);
            continue;
        }
        if (!haveHeader) {
            // The first row that is not blank is the header. Each heading maps to a column name, a
            // known column named twice is refused, and unknown headings that are not blank are
            // listed once each as unused.
            haveHeader = true;
            headerSize = fields.size();
            for (const std::string &field : fields) {
                const std::string column = columnOf(field);
                if (!column.empty() && std::count(columns.begin(), columns.end(), column) > 0)
                    return fail(TableProblem::ColumnTwice, rowLine, row);
                columns.push_back(column);
                const std::string name = errorTextAsUtf8(withoutBlanks(field));
                if (column.empty() && !name.empty()
                    && std::count(result.unused.begin(), result.unused.end(), name) == 0)
                    result.unused.push_back(name);
            }
            // No bit column makes this row a possible title; a bit column without a text column
            // fails at once.
            if (std::count(columns.begin(), columns.end(), "bit") == 0)
                titleRow = TableFault{TableProblem::NoBitColumn, rowLine, row, {}};
            else if (std::count(columns.begin(), columns.end(), "text") == 0)
                return fail(TableProblem::NoTextColumn, rowLine, row);
            continue;
        }
        // A row of empty fields, such as ",,", defines nothing and is skipped.
        bool empty = true;
        for (const std::string &field : fields)
            empty = empty && field.empty();
        if (empty)
            continue;
        // The field under the named heading, empty when the heading is absent or the row is
        // shorter than the header.
        const auto column = [&](std::string_view name) -> std::string {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i] == name)
                    return i < fields.size() ? fields[i] : std::string();
            }
            return {};
        };
        const std::variant<int, TableProblem> bit = referenceBit(column("bit"));
        if (const auto *problem = std::get_if<TableProblem>(&bit))
            return fail(*problem, rowLine, row, *problem == TableProblem::BitNotANumber ? column("bit") : "");
        std::optional<ErrorDefinition> &definition = result.definitions[std::size_t(std::get<int>(bit))];
        // Each bit may be defined only once; a second row for it is BitTwice.
        if (definition)
            return fail(TableProblem::BitTwice, rowLine, row);
        // Only the text goes through caption; severity, cause and remedy keep their line breaks.
        definition =
            ErrorDefinition{caption(errorTextAsUtf8(column("text"))), errorTextAsUtf8(column("severity")),
                errorTextAsUtf8(column("cause")), errorTextAsUtf8(column("remedy"))};
    }
    // The text ended while a title fault was pending, so that fault stands.
    if (titleRow) {
        result.fault = titleRow;
        return result;
    }
    if (!haveHeader)
        return fail(TableProblem::NoHeader, 1, 1);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input = expand(std::string_view(reinterpret_cast<const char *>(data), size));
    // The library and the reference read the same expanded input. If the reference finds a fault,
    // the library must give an equal fault. Otherwise the definitions and unused columns must
    // match, and the round trip below is checked.
    const ErrorTableResult table = readErrorTable(input);
    const Reference reference = referenceTable(input);
    if (reference.fault) {
        check(std::holds_alternative<TableFault>(table));
        check(std::get<TableFault>(table) == *reference.fault);
        return 0;
    }
    check(std::holds_alternative<ErrorTable>(table));
    const ErrorTable &read = std::get<ErrorTable>(table);
    check(read.definitions == reference.definitions);
    check(read.unusedColumns == reference.unused);
    // Written out with each separator, a table reads back the same; one
    // near the cap may grow past it, with columns it lacked.
    for (const TableStyle &style : {TableStyle{}, TableStyle{';', true, false}}) {
        const std::string written = formatErrorTable(read.definitions, style);
        // A written table over the cap would be refused for its size alone, so checking stops
        // there.
        if (written.size() > MAX_ERROR_TABLE_BYTES)
            return 0;
        const ErrorTableResult readBack = readErrorTable(written);
        check(std::holds_alternative<ErrorTable>(readBack)
            && std::get<ErrorTable>(readBack).definitions == read.definitions);
    }
    return 0;
}
