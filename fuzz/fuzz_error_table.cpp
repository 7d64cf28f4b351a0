// Error tables, read by libcsv, checked against a reader of RFC 4180 written
// here from the README's rules alone: the same definitions, or the same
// refusal at the same line. An accepted table, written out as --table
// writes it, reads back the same. An input that starts with 00 FF spells a
// long run in its next four bytes (a count below 2 MiB and the byte), put
// where its first 0x01 byte stands, so that tables reach past the 1 MiB cap.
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
    if (!condition)
        std::abort();
}

std::string expand(std::string_view input)
{
    if (input.size() < 6 || input.substr(0, 2) != std::string_view("\0\xff", 2))
        return std::string(input);
    const auto byte = [&input](std::size_t at) { return std::size_t(std::uint8_t(input[at])); };
    const std::size_t count = (byte(2) << 16 | byte(3) << 8 | byte(4)) & 0x1FFFFF;
    std::string rest(input.substr(6));
    const std::size_t at = std::min(rest.find('\x01'), rest.size());
    if (at < rest.size())
        rest.erase(at, 1);
    rest.insert(at, count, input[5]);
    return rest;
}

struct Reference {
    std::optional<TableFault> fault;
    ErrorDefinitions definitions = ErrorDefinitions(ERROR_FLAG_COUNT);
};

std::string lower(std::string_view text)
{
    std::string result(text);
    for (char &c : result)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return result;
}

std::string_view withoutBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A bit field: all digits first, then the range.
std::variant<int, TableProblem> referenceBit(std::string_view field)
{
    std::string_view text = withoutBlanks(field);
    const bool hex = text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X");
    const bool negative = !hex && !text.empty() && text[0] == '-';
    text.remove_prefix(hex ? 2 : negative ? 1 : 0);
    const std::string_view digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (text.empty() || text.find_first_not_of(digits) != std::string_view::npos)
        return TableProblem::BitNotANumber;
    const std::size_t significant = std::min(text.find_first_not_of('0'), text.size());
    text.remove_prefix(significant);
    if (!hex) {
        if (negative || text.size() > 2 || (text.empty() ? 0 : std::stoi(std::string(text))) > 31)
            return TableProblem::BitOutOfRange;
        return text.empty() ? 0 : std::stoi(std::string(text));
    }
    if (text.size() > 8)
        return TableProblem::BitOutOfRange;
    const unsigned long mask = text.empty() ? 0 : std::stoul(std::string(text), nullptr, 16);
    for (int bit = 0; bit < 32; ++bit) {
        if (mask == 1UL << bit)
            return bit;
    }
    return TableProblem::MaskNotOneBit;
}

Reference referenceTable(std::string_view bytes)
{
    Reference result;
    const auto fail = [&result](TableProblem problem, std::size_t line) {
        result.fault = TableFault{problem, line};
        return result;
    };
    constexpr std::size_t CAP = std::size_t{1} << 20;
    if (bytes.size() > CAP) {
        std::size_t line = 1;
        for (std::size_t i = 0; i < CAP; ++i)
            line += bytes[i] == '\n' || (bytes[i] == '\r' && bytes[i + 1] != '\n');
        return fail(TableProblem::TooLarge, line);
    }
    const std::optional<std::string> utf16 = utf16AsUtf8(bytes);
    const std::string_view text = utf16 ? std::string_view(*utf16) : withoutUtf8ByteOrderMark(bytes);
    char separator = ',';
    for (const char c : text) {
        if (c == '\r' || c == '\n')
            break;
        if (c == ',' || c == ';' || c == '\t') {
            separator = c;
            break;
        }
    }

    std::size_t pos = 0;
    std::size_t line = 1;
    const auto atLineEnd = [&] { return pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'); };
    // Steps over one line end, CR LF being one.
    const auto skipLineEnd = [&] {
        pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        ++line;
    };
    bool haveHeader = false;
    std::size_t headerSize = 0;
    std::vector<std::string> names;
    while (true) {
        while (atLineEnd())
            skipLineEnd();
        if (pos == text.size())
            break;
        const std::size_t rowLine = line;
        std::vector<std::string> fields;
        bool rowEnded = false;
        while (!rowEnded) {
            std::string field;
            if (pos < text.size() && text[pos] == '"') {
                ++pos;
                while (true) {
                    if (pos == text.size())
                        return fail(TableProblem::UnterminatedQuote, rowLine);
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
                if (pos < text.size() && text[pos] != separator && !atLineEnd())
                    return fail(TableProblem::StrayQuote, line);
            } else {
                while (pos < text.size() && text[pos] != separator && !atLineEnd()) {
                    if (text[pos] == '"')
                        return fail(TableProblem::StrayQuote, line);
                    field += text[pos++];
                }
            }
            if (haveHeader && fields.size() == headerSize)
                return fail(TableProblem::TooManyFields, rowLine);
            fields.push_back(field);
            if (pos < text.size() && text[pos] == separator) {
                ++pos;
                continue;
            }
            rowEnded = true;
            if (atLineEnd())
                skipLineEnd();
        }
        if (!haveHeader) {
            haveHeader = true;
            headerSize = fields.size();
            for (const std::string &field : fields)
                names.push_back(lower(withoutBlanks(field)));
            for (const char *name : {"bit", "text", "severity", "cause", "remedy"}) {
                if (std::count(names.begin(), names.end(), name) > 1)
                    return fail(TableProblem::ColumnTwice, rowLine);
            }
            if (std::count(names.begin(), names.end(), "bit") == 0)
                return fail(TableProblem::NoBitColumn, rowLine);
            if (std::count(names.begin(), names.end(), "text") == 0)
                return fail(TableProblem::NoTextColumn, rowLine);
            continue;
        }
        bool empty = true;
        for (const std::string &field : fields)
            empty = empty && field.empty();
        if (empty)
            continue;
        const auto column = [&](std::string_view name) -> std::string {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == name)
                    return i < fields.size() ? fields[i] : std::string();
            }
            return {};
        };
        const std::variant<int, TableProblem> bit = referenceBit(column("bit"));
        if (const auto *problem = std::get_if<TableProblem>(&bit))
            return fail(*problem, rowLine);
        std::optional<ErrorDefinition> &definition = result.definitions[std::size_t(std::get<int>(bit))];
        if (definition)
            return fail(TableProblem::BitTwice, rowLine);
        if (column("text").find_first_of("\r\n") != std::string::npos)
            return fail(TableProblem::TextOverLines, rowLine);
        definition = ErrorDefinition{errorTextAsUtf8(column("text")), errorTextAsUtf8(column("severity")),
            errorTextAsUtf8(column("cause")), errorTextAsUtf8(column("remedy"))};
    }
    if (!haveHeader)
        return fail(TableProblem::NoHeader, 1);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input = expand(std::string_view(reinterpret_cast<const char *>(data), size));
    const ErrorTableResult table = readErrorTable(input);
    const Reference reference = referenceTable(input);
    if (reference.fault) {
        check(std::holds_alternative<TableFault>(table));
        check(std::get<TableFault>(table) == *reference.fault);
        return 0;
    }
    check(std::holds_alternative<ErrorDefinitions>(table));
    const ErrorDefinitions &definitions = std::get<ErrorDefinitions>(table);
    check(definitions == reference.definitions);
    // Written out, a table near the cap may grow past it, with columns it lacked.
    const std::string written = formatErrorTable(definitions);
    if (written.size() > MAX_ERROR_TABLE_BYTES)
        return 0;
    const ErrorTableResult readBack = readErrorTable(written);
    check(std::holds_alternative<ErrorDefinitions>(readBack)
        && std::get<ErrorDefinitions>(readBack) == definitions);
    return 0;
}
