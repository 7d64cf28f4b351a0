#include "error_table.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

namespace {

enum Column : std::size_t { BIT, TEXT, SEVERITY, CAUSE, REMEDY, COLUMN_COUNT };
constexpr std::array<std::string_view, COLUMN_COUNT> COLUMN_NAMES = {
    "bit", "text", "severity", "cause", "remedy"};
constexpr std::size_t NO_COLUMN = std::numeric_limits<std::size_t>::max();

std::optional<unsigned> hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A' + 10);
    return std::nullopt;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A bit as a spreadsheet holds it: 0 to 31, or a mask with one bit set
// (0x00000400); blanks around it are no part of it.
std::variant<int, TableProblem> parseTableBit(std::string_view field)
{
    const std::string_view text = trimmed(field);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint64_t mask = 0;
        bool tooLarge = false;
        for (const char c : text.substr(2)) {
            const std::optional<unsigned> digit = hexDigitValue(c);
            if (!digit)
                return TableProblem::BitNotANumber;
            mask = mask << 4 | *digit;
            tooLarge = tooLarge || mask > 0xFFFFFFFFU;
            mask &= 0xFFFFFFFFU;
        }
        if (tooLarge)
            return TableProblem::BitOutOfRange;
        if (std::popcount(mask) != 1)
            return TableProblem::MaskNotOneBit;
        return std::countr_zero(mask);
    }
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty())
        return TableProblem::BitNotANumber;
    int bit = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return TableProblem::BitNotANumber;
        bit = std::min(bit * 10 + (c - '0'), ERROR_FLAG_COUNT);
    }
    if (negative || bit >= ERROR_FLAG_COUNT)
        return TableProblem::BitOutOfRange;
    return bit;
}

// The rows libcsv gives, turned into definitions as they come; the first
// fault found ends the reading.
class TableBuilder {
public:
    TableBuilder() : definitions_(ERROR_FLAG_COUNT) { }

    void fail(TableProblem problem, std::size_t line)
    {
        if (!fault_)
            fault_ = TableFault{problem, line};
    }
    [[nodiscard]] const std::optional<TableFault> &fault() const { return fault_; }

    // The physical line that the next bytes fed start, and whether it holds
    // more than a line end.
    void startLine(std::size_t line, bool blank)
    {
        if (betweenRows_ && !blank) {
            rowLine_ = line;
            betweenRows_ = false;
        }
    }
    [[nodiscard]] std::size_t rowLine() const { return rowLine_; }
    [[nodiscard]] bool inRow() const { return !betweenRows_; }

    static void onField(void *data, std::size_t size, void *self)
    {
        static_cast<TableBuilder *>(self)->addField(
            std::string_view(size == 0 ? "" : static_cast<const char *>(data), size));
    }
    static void onRowEnd(int, void *self) { static_cast<TableBuilder *>(self)->endRow(); }

    // The definitions, once every row is in.
    ErrorTableResult finish()
    {
        if (!fault_ && !haveHeader_)
            fail(TableProblem::NoHeader, 1);
        if (fault_)
            return *fault_;
        return std::move(definitions_);
    }

private:
    void addField(std::string_view field)
    {
        if (fault_)
            return;
        if (haveHeader_ && fields_.size() == headerSize_) {
            fail(TableProblem::TooManyFields, rowLine_);
            return;
        }
        fields_.emplace_back(field);
    }

    void endRow()
    {
        betweenRows_ = true;
        if (!fault_) {
            if (haveHeader_)
                addRow();
            else
                readHeader();
        }
        fields_.clear();
    }

    void readHeader()
    {
        haveHeader_ = true;
        headerSize_ = fields_.size();
        for (std::size_t at = 0; at < fields_.size(); ++at) {
            const std::string_view name = trimmed(fields_[at]);
            for (std::size_t column = 0; column < COLUMN_COUNT; ++column) {
                if (!equalsIgnoringCase(name, COLUMN_NAMES[column]))
                    continue;
                if (columns_[column] != NO_COLUMN)
                    return fail(TableProblem::ColumnTwice, rowLine_);
                columns_[column] = at;
            }
        }
        if (columns_[BIT] == NO_COLUMN)
            fail(TableProblem::NoBitColumn, rowLine_);
        else if (columns_[TEXT] == NO_COLUMN)
            fail(TableProblem::NoTextColumn, rowLine_);
    }

    // A missing field at the end of a row is an empty one.
    [[nodiscard]] std::string_view field(Column column) const
    {
        const std::size_t at = columns_[column];
        return at < fields_.size() ? std::string_view(fields_[at]) : std::string_view();
    }

    void addRow()
    {
        // A spreadsheet saves rows it has formatted but left empty.
        if (std::all_of(fields_.begin(), fields_.end(), [](const std::string &f) { return f.empty(); }))
            return;
        const std::variant<int, TableProblem> bit = parseTableBit(field(BIT));
        if (const auto *problem = std::get_if<TableProblem>(&bit))
            return fail(*problem, rowLine_);
        std::optional<ErrorDefinition> &definition = definitions_[std::size_t(std::get<int>(bit))];
        if (definition)
            return fail(TableProblem::BitTwice, rowLine_);
        if (field(TEXT).find_first_of("\r\n") != std::string_view::npos)
            return fail(TableProblem::TextOverLines, rowLine_);
        const auto read = [this](Column column) {
            return columns_[column] == NO_COLUMN ? std::string() : errorTextAsUtf8(field(column));
        };
        definition = ErrorDefinition{read(TEXT), read(SEVERITY), read(CAUSE), read(REMEDY)};
    }

    ErrorDefinitions definitions_;
    std::optional<TableFault> fault_;
    std::vector<std::string> fields_;
    std::array<std::size_t, COLUMN_COUNT> columns_ = {NO_COLUMN, NO_COLUMN, NO_COLUMN, NO_COLUMN, NO_COLUMN};
    std::size_t headerSize_ = 0;
    bool haveHeader_ = false;
    bool betweenRows_ = true;
    std::size_t rowLine_ = 1;
};

struct ParserFree {
    void operator()(csv_parser *parser) const
    {
        csv_free(parser);
        delete parser;
    }
};

// The length of the line at the start of text, with its line end: CR LF, LF or CR.
std::size_t lineLength(std::string_view text)
{
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return text.size();
    return end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
}

std::size_t lineOfByte(std::string_view bytes, std::size_t at)
{
    std::size_t line = 1;
    for (std::size_t pos = 0; pos < at && pos < bytes.size(); ++pos)
        line +=
            bytes[pos] == '\n' || (bytes[pos] == '\r' && (pos + 1 >= bytes.size() || bytes[pos + 1] != '\n'));
    return line;
}

} // namespace

bool isErrorTablePath(std::string_view path)
{
    if (path.size() < 4)
        return false;
    const std::string_view extension = path.substr(path.size() - 4);
    return equalsIgnoringCase(extension, ".csv") || equalsIgnoringCase(extension, ".tsv");
}

ErrorTableResult readErrorTable(std::string_view fileBytes)
{
    if (fileBytes.size() > MAX_ERROR_TABLE_BYTES)
        return TableFault{TableProblem::TooLarge, lineOfByte(fileBytes, MAX_ERROR_TABLE_BYTES)};
    const std::optional<std::string> utf16 = utf16AsUtf8(fileBytes);
    const std::string_view text = utf16 ? std::string_view(*utf16) : withoutUtf8ByteOrderMark(fileBytes);

    const std::string_view headerLine = text.substr(0, text.find_first_of("\r\n"));
    const std::size_t separatorAt = headerLine.find_first_of(",;\t");
    const char separator = separatorAt == std::string_view::npos ? ',' : headerLine[separatorAt];

    const std::unique_ptr<csv_parser, ParserFree> parser(new csv_parser);
    if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw std::bad_alloc();
    csv_set_delim(parser.get(), static_cast<unsigned char>(separator));
    // libcsv grows a field by this much at a time: by its 128 bytes, a field
    // of 1 MiB took 8000 copies of itself.
    csv_set_blk_size(parser.get(), std::size_t{64} * 1024);
    // Blanks are part of a field, as RFC 4180 has it and the texts file does.
    csv_set_space_func(parser.get(), [](unsigned char) { return 0; });

    TableBuilder builder;
    // Fed a line at a time, so that each row and fault knows its line.
    std::size_t line = 1;
    for (std::size_t pos = 0; pos < text.size() && !builder.fault(); ++line) {
        const std::string_view piece = text.substr(pos, lineLength(text.substr(pos)));
        pos += piece.size();
        builder.startLine(line, piece.find_first_not_of("\r\n") == std::string_view::npos);
        if (csv_parse(parser.get(), piece.data(), piece.size(), TableBuilder::onField, TableBuilder::onRowEnd,
                &builder)
            != piece.size()) {
            if (csv_error(parser.get()) == CSV_ENOMEM || csv_error(parser.get()) == CSV_ETOOBIG)
                throw std::bad_alloc();
            builder.fail(TableProblem::StrayQuote, line);
        }
    }
    // libcsv's end of input drops a last row's empty field, or even the
    // row: a last line is ended as a line end would end it.
    if (!builder.fault() && !text.empty() && text.back() != '\n' && text.back() != '\r'
        && csv_parse(parser.get(), "\n", 1, TableBuilder::onField, TableBuilder::onRowEnd, &builder) != 1)
        builder.fail(TableProblem::StrayQuote, line - 1);
    if (!builder.fault()) {
        const bool inRow = builder.inRow();
        if (csv_fini(parser.get(), TableBuilder::onField, TableBuilder::onRowEnd, &builder) != 0 && inRow)
            builder.fail(TableProblem::UnterminatedQuote, builder.rowLine());
    }
    return builder.finish();
}

std::variant<ErrorDefinitions, LoadFailure> loadErrorTableFrom(const std::string &path)
{
    // One byte past the cap tells a file that is too large.
    FileBytesResult read = readErrorFile(path, MAX_ERROR_TABLE_BYTES + 1);
    if (auto *failure = std::get_if<LoadFailure>(&read))
        return std::move(*failure);
    try {
        ErrorTableResult table = readErrorTable(std::get<std::string>(read));
        if (const auto *fault = std::get_if<TableFault>(&table))
            return LoadFailure{LoadFailure::Kind::BadTable, {}, *fault};
        return std::get<ErrorDefinitions>(std::move(table));
    } catch (const std::exception &e) {
        return LoadFailure{LoadFailure::Kind::Exception, e.what()};
    }
}

namespace {

void appendCsvField(std::string &out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string formatErrorTable(const ErrorDefinitions &definitions)
{
    std::string table = "bit,text,severity,cause,remedy\r\n";
    for (std::size_t bit = 0; bit < definitions.size(); ++bit) {
        const std::optional<ErrorDefinition> &definition = definitions[bit];
        if (!definition)
            continue;
        table += std::to_string(bit);
        for (const std::string *field :
            {&definition->text, &definition->severity, &definition->cause, &definition->remedy}) {
            table += ',';
            appendCsvField(table, *field);
        }
        table += "\r\n";
    }
    return table;
}
