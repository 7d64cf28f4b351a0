#include "error_table.h"

#include "cell_texts.h"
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
struct ColumnName {
    std::string_view name;
    Column column;
};
// The manual's headings, in English or German.
constexpr std::array<ColumnName, 9> COLUMN_NAMES = {
    {{"bit", BIT}, {"text", TEXT}, {"severity", SEVERITY}, {"schweregrad", SEVERITY}, {"cause", CAUSE},
        {"ursache", CAUSE}, {"remedy", REMEDY}, {"abhilfe", REMEDY}, {"ma\xC3\x9Fnahme", REMEDY}}};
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

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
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

// The column a header cell names, in any case, with blanks around it.
std::optional<Column> columnNamed(std::string_view utf8Name)
{
    const std::string_view name = trimmed(utf8Name);
    for (const ColumnName &known : COLUMN_NAMES) {
        if (equalsIgnoringCase(name, known.name))
            return known.column;
    }
    return std::nullopt;
}

// Whether a row's cells name a bit and a text column, as a header does.
template <typename Fields> bool namesBitAndText(const Fields &fields)
{
    bool bit = false;
    bool text = false;
    for (const auto &field : fields) {
        const std::optional<Column> column = columnNamed(errorTextAsUtf8(field));
        bit = bit || column == BIT;
        text = text || column == TEXT;
    }
    return bit && text;
}

std::variant<int, TableProblem> parseMask(std::string_view hexDigits)
{
    std::uint64_t mask = 0;
    bool tooLarge = false;
    for (const char c : hexDigits) {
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

// A bit as a spreadsheet holds it: 0 to 31 (at most two digits), or a mask
// with one bit set, 0x00000400 or eight hex digits as the code shows them
// (00000010 is bit 4); blanks around it are no part of it.
std::variant<int, TableProblem> parseTableBit(std::string_view field)
{
    const std::string_view text = trimmed(field);
    if (text.empty())
        return TableProblem::BitEmpty;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parseMask(text.substr(2));
    if (text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return hexDigitValue(c); }))
        return parseMask(text);
    const bool negative = text.front() == '-';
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
    if (digits.size() > 2)
        return TableProblem::BitNotANumber;
    return bit;
}

// A text cell as a caption: a line break typed into the cell (Alt+Enter),
// with the blanks around it, is one blank, and none at either end.
std::string oneLine(std::string_view text)
{
    if (text.find_first_of("\r\n") == std::string_view::npos)
        return std::string(text);
    std::string line;
    line.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (!isBlank(text[at]) && !isLineEnd(text[at])) {
            line += text[at++];
            continue;
        }
        std::size_t end = at;
        bool breaks = false;
        for (; end < text.size() && (isBlank(text[end]) || isLineEnd(text[end])); ++end)
            breaks = breaks || isLineEnd(text[end]);
        if (!breaks)
            line.append(text.substr(at, end - at));
        else if (!line.empty() && end < text.size())
            line += ' ';
        at = end;
    }
    return line;
}

// '&' in a table is the manual's character; a caption takes it as "&&".
std::string withMarksEscaped(std::string text)
{
    for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 2))
        text.insert(at, 1, '&');
    return text;
}

// The rows libcsv gives, turned into definitions as they come; the first
// fault found ends the reading.
// Below a title, the rows where a header may stand: a few, so that a file
// that is no table is not read to its end.
constexpr int TITLE_ROWS = 10;

class TableBuilder {
public:
    // linesBeforeRows: lines before the first that are no row of the sheet.
    explicit TableBuilder(std::size_t linesBeforeRows)
        : definitions_(ERROR_FLAG_COUNT),
          linesNotRows_(linesBeforeRows)
    {
    }

    void fail(TableProblem problem, std::size_t line, std::string cell = {})
    {
        if (fault_)
            return;
        // Whatever follows a title row is not read as a table.
        if (headerFault_)
            fault_ = headerFault_;
        else
            fault_ = TableFault{problem, line, row(), std::move(cell)};
    }
    [[nodiscard]] const std::optional<TableFault> &fault() const { return fault_; }

    // The physical line that the next bytes fed start, and whether it holds
    // more than a line end.
    void startLine(std::size_t line, bool blank)
    {
        line_ = line;
        if (betweenRows_ && !blank) {
            rowLine_ = line;
            betweenRows_ = false;
        }
    }
    [[nodiscard]] std::size_t fieldCount() const { return fieldCount_; }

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
            fault_ = TableFault{TableProblem::NoHeader, 1, 1, {}};
        if (!fault_ && headerFault_)
            fault_ = headerFault_;
        if (fault_)
            return *fault_;
        return ErrorTable{std::move(definitions_), std::move(unusedColumns_)};
    }

private:
    // The sheet's row of the row being read.
    [[nodiscard]] std::size_t row() const { return rowLine_ - linesNotRows_; }

    void addField(std::string_view field)
    {
        ++fieldCount_;
        if (fault_)
            return;
        if (haveHeader_ && !headerFault_ && fields_.size() == headerSize_) {
            fail(TableProblem::TooManyFields, rowLine_);
            return;
        }
        fields_.emplace_back(field);
    }

    void endRow()
    {
        betweenRows_ = true;
        if (!fault_) {
            if (headerFault_)
                lookForHeader();
            else if (haveHeader_)
                addRow();
            else
                readHeader();
        }
        fields_.clear();
        // The lines of cells over lines are one row of the sheet.
        linesNotRows_ += line_ - rowLine_;
    }

    void readHeader()
    {
        haveHeader_ = true;
        headerSize_ = fields_.size();
        for (std::size_t at = 0; at < fields_.size(); ++at) {
            const std::string name = errorTextAsUtf8(trimmed(fields_[at]));
            const std::optional<Column> column = columnNamed(name);
            if (!column) {
                if (!name.empty()
                    && std::find(unusedColumns_.begin(), unusedColumns_.end(), name) == unusedColumns_.end())
                    unusedColumns_.push_back(name);
                continue;
            }
            if (columns_[*column] != NO_COLUMN)
                return fail(TableProblem::ColumnTwice, rowLine_);
            columns_[*column] = at;
        }
        if (columns_[BIT] == NO_COLUMN) {
            // Maybe a title row: a header further down tells.
            headerFault_ = TableFault{TableProblem::NoBitColumn, rowLine_, row(), {}};
        } else if (columns_[TEXT] == NO_COLUMN) {
            fail(TableProblem::NoTextColumn, rowLine_);
        }
    }

    void lookForHeader()
    {
        if (namesBitAndText(fields_)) {
            headerFault_.reset();
            fail(TableProblem::HeaderNotFirst, rowLine_);
        } else if (++rowsBelowTitle_ == TITLE_ROWS - 1) {
            fail(TableProblem::NoBitColumn, rowLine_);
        }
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
        if (const auto *problem = std::get_if<TableProblem>(&bit)) {
            return fail(*problem, rowLine_,
                *problem == TableProblem::BitNotANumber ? std::string(field(BIT)) : std::string());
        }
        std::optional<ErrorDefinition> &definition = definitions_[std::size_t(std::get<int>(bit))];
        if (definition)
            return fail(TableProblem::BitTwice, rowLine_);
        const auto read = [this](Column column) {
            return columns_[column] == NO_COLUMN ? std::string() : errorTextAsUtf8(field(column));
        };
        definition =
            ErrorDefinition{withMarksEscaped(oneLine(read(TEXT))), read(SEVERITY), read(CAUSE), read(REMEDY)};
    }

    ErrorDefinitions definitions_;
    std::vector<std::string> unusedColumns_;
    std::optional<TableFault> fault_;
    // The first row named no bit column: a fault unless a header follows.
    std::optional<TableFault> headerFault_;
    std::vector<std::string> fields_;
    std::array<std::size_t, COLUMN_COUNT> columns_ = {NO_COLUMN, NO_COLUMN, NO_COLUMN, NO_COLUMN, NO_COLUMN};
    std::size_t headerSize_ = 0;
    std::size_t fieldCount_ = 0;
    int rowsBelowTitle_ = 0;
    bool haveHeader_ = false;
    bool betweenRows_ = true;
    std::size_t rowLine_ = 1;
    std::size_t line_ = 1;
    std::size_t linesNotRows_ = 0;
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

// A workbook saved under a CSV name: an .xlsx or .ods is a ZIP archive, an
// .xls an OLE compound file.
bool isWorkbook(std::string_view bytes)
{
    return bytes.starts_with("PK\x03\x04") || bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// Text in UTF-16 that lost its byte order mark: its first two characters
// are ASCII, each with a zero byte on the same side.
bool looksLikeUtf16WithoutMark(std::string_view bytes)
{
    if (bytes.size() < 4)
        return false;
    const auto zero = [&bytes](std::size_t at) { return bytes[at] == '\0'; };
    return (zero(1) && zero(3) && !zero(0) && !zero(2)) || (zero(0) && zero(2) && !zero(1) && !zero(3));
}

// The text of a table's bytes: its UTF-16 read, or its UTF-8 mark dropped.
struct TableText {
    std::optional<std::string> utf16;
    std::string_view text;
};
TableText tableText(std::string_view fileBytes)
{
    TableText table{utf16AsUtf8(fileBytes), {}};
    table.text = table.utf16 ? std::string_view(*table.utf16) : withoutUtf8ByteOrderMark(fileBytes);
    return table;
}

// Whether line, cut at separator, is a header naming bit and text. Calc
// quotes every text cell it saves, the headings too.
bool namesBitAndTextBetween(std::string_view line, char separator)
{
    if (line.find(separator) == std::string_view::npos)
        return false;
    std::vector<std::string_view> cells;
    for (std::size_t at = line.find(separator); at != std::string_view::npos; at = line.find(separator)) {
        cells.push_back(line.substr(0, at));
        line.remove_prefix(at + 1);
    }
    cells.push_back(line);
    for (std::string_view &cell : cells) {
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
            cell = cell.substr(1, cell.size() - 2);
    }
    return namesBitAndText(cells);
}

// The separator of the header: the first of , ; and tab in its line. Where
// that line names no bit and text, as a title above the header does, the
// header a few lines further down says, so that the title is refused as
// one rather than read as a header without a bit column.
char headerSeparator(std::string_view text, std::size_t lookAhead)
{
    const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    for (std::size_t line = 0; line < lookAhead && !text.empty(); ++line) {
        const std::string_view candidate = text.substr(0, text.find_first_of("\r\n"));
        for (const char separator : {',', ';', '\t'}) {
            if (namesBitAndTextBetween(candidate, separator))
                return separator;
        }
        text.remove_prefix(lineLength(text));
    }
    const std::size_t at = first.find_first_of(",;\t");
    return at == std::string_view::npos ? ',' : first[at];
}

// The separator Excel's first line "sep=;" names, if that is the line.
std::optional<char> separatorHint(std::string_view firstLine)
{
    if (firstLine.size() != 5 || !equalsIgnoringCase(firstLine.substr(0, 4), "sep=") || firstLine[4] == '"')
        return std::nullopt;
    return firstLine[4];
}

} // namespace

bool isErrorTablePath(std::string_view path)
{
    if (path.size() < 4)
        return false;
    const std::string_view extension = path.substr(path.size() - 4);
    return equalsIgnoringCase(extension, ".csv") || equalsIgnoringCase(extension, ".tsv");
}

bool startsWithTabSeparatedHeader(std::string_view fileBytes)
{
    const TableText table = tableText(fileBytes);
    // A table placed lower in the sheet: its empty rows come first.
    std::string_view text = table.text;
    while (!text.empty()
        && text.substr(0, lineLength(text)).find_first_not_of("\t \r\n") == std::string_view::npos)
        text.remove_prefix(lineLength(text));
    return namesBitAndTextBetween(text.substr(0, text.find_first_of("\r\n")), '\t');
}

ErrorTableResult readErrorTable(std::string_view fileBytes)
{
    if (fileBytes.size() > MAX_ERROR_TABLE_BYTES)
        return wholeFileFault(TableProblem::TooLarge);
    if (isWorkbook(fileBytes))
        return wholeFileFault(TableProblem::SpreadsheetFile);
    const TableText table = tableText(fileBytes);
    if (!table.utf16 && looksLikeUtf16WithoutMark(fileBytes))
        return wholeFileFault(TableProblem::Utf16WithoutMark);
    std::string_view text = table.text;
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::size_t line = lineOfByte(text, nul);
        return TableFault{TableProblem::NulByte, line, line, {}};
    }

    std::size_t line = 1;
    std::size_t linesBeforeRows = 0;
    std::optional<char> separator = separatorHint(text.substr(0, text.find_first_of("\r\n")));
    if (separator) {
        text.remove_prefix(lineLength(text));
        line = 2;
        linesBeforeRows = 1;
    }
    // A table placed lower or further right in the sheet: blank lines and
    // rows of empty fields come before its header.
    const std::string emptyRow =
        separator ? std::string{*separator, ' ', '\r', '\n'} : std::string(",;\t \r\n");
    while (!text.empty()) {
        const std::size_t length = lineLength(text);
        if (text.substr(0, length).find_first_not_of(emptyRow) != std::string_view::npos)
            break;
        text.remove_prefix(length);
        ++line;
    }
    if (!separator)
        separator = headerSeparator(text, TITLE_ROWS);

    const std::unique_ptr<csv_parser, ParserFree> parser(new csv_parser);
    constexpr unsigned char STRICT = CSV_STRICT | CSV_STRICT_FINI;
    if (csv_init(parser.get(), STRICT) != 0)
        throw std::bad_alloc();
    csv_set_delim(parser.get(), static_cast<unsigned char>(*separator));
    // libcsv grows a field by this much at a time: by its 128 bytes, a field
    // of 1 MiB took 8000 copies of itself.
    csv_set_blk_size(parser.get(), std::size_t{64} * 1024);
    // Blanks are part of a field, as RFC 4180 has it and the texts file does.
    csv_set_space_func(parser.get(), [](unsigned char) { return 0; });

    TableBuilder builder(linesBeforeRows);
    const auto parse = [&parser, &builder](std::string_view bytes) {
        return csv_parse(parser.get(), bytes.data(), bytes.size(), TableBuilder::onField,
            TableBuilder::onRowEnd, &builder);
    };
    // The line where the quoted field open at the last line end opened.
    std::size_t quoteOpenedAt = 0;
    // Fed a line at a time, so that each row and fault knows its line.
    for (std::size_t pos = 0; pos < text.size() && !builder.fault(); ++line) {
        const std::string_view piece = text.substr(pos, lineLength(text.substr(pos)));
        pos += piece.size();
        builder.startLine(line, piece.find_first_not_of("\r\n") == std::string_view::npos);
        const bool openBefore = parser->quoted != 0;
        const std::size_t fieldsBefore = builder.fieldCount();
        for (std::size_t done = parse(piece); done < piece.size(); done += parse(piece.substr(done))) {
            if (csv_error(parser.get()) == CSV_ENOMEM || csv_error(parser.get()) == CSV_ETOOBIG)
                throw std::bad_alloc();
            if (parser->quoted == 0) {
                // A quote inside a field that is not quoted is a character
                // of it, as Calc, Excel and Python read it: libcsv's lenient
                // mode takes that one byte.
                csv_set_opts(parser.get(), CSV_STRICT_FINI);
                done += parse(piece.substr(done, 1));
                csv_set_opts(parser.get(), STRICT);
                continue;
            }
            // A quote that closes a field open since an earlier line and
            // is followed by text is most likely the next field's opening
            // one: the field's own closing quote is missing.
            if (openBefore && builder.fieldCount() == fieldsBefore)
                builder.fail(TableProblem::UnterminatedQuote, quoteOpenedAt);
            else
                builder.fail(TableProblem::StrayQuote, line);
            break;
        }
        if (parser->quoted != 0 && !(openBefore && builder.fieldCount() == fieldsBefore))
            quoteOpenedAt = line;
    }
    // libcsv's end of input drops a last row's empty field, or even the
    // row: a last line is ended as a line end would end it.
    if (!builder.fault() && !text.empty() && !isLineEnd(text.back()) && parse("\n") != 1)
        builder.fail(TableProblem::StrayQuote, line - 1);
    if (!builder.fault()
        && csv_fini(parser.get(), TableBuilder::onField, TableBuilder::onRowEnd, &builder) != 0)
        builder.fail(TableProblem::UnterminatedQuote, quoteOpenedAt);
    return builder.finish();
}

std::variant<ErrorTable, LoadFailure> loadErrorTableFrom(const std::string &path)
{
    // One byte past the cap tells a file that is too large.
    FileBytesResult read = readErrorFile(path, MAX_ERROR_TABLE_BYTES + 1);
    if (auto *failure = std::get_if<LoadFailure>(&read))
        return std::move(*failure);
    try {
        ErrorTableResult table = readErrorTable(std::get<std::string>(read));
        if (const auto *fault = std::get_if<TableFault>(&table))
            return LoadFailure{LoadFailure::Kind::BadTable, {}, *fault};
        return std::get<ErrorTable>(std::move(table));
    } catch (const std::exception &e) {
        return LoadFailure{LoadFailure::Kind::Exception, e.what()};
    }
}

namespace {

void appendCsvField(std::string &out, std::string_view field, const TableStyle &style)
{
    std::string safe;
    if (style.terminalSafe) {
        appendTerminalSafe(safe, field);
        field = safe;
    }
    const char special[] = {style.separator, '"', '\r', '\n', '\0'};
    if (field.find_first_of(special) == std::string_view::npos) {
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

std::string formatErrorTable(const ErrorDefinitions &definitions, const TableStyle &style)
{
    std::string table = style.byteOrderMark ? std::string(UTF8_BYTE_ORDER_MARK) : std::string();
    for (const std::string_view name : {"bit", "text", "severity", "cause", "remedy"}) {
        if (name != "bit")
            table += style.separator;
        table += name;
    }
    table += "\r\n";
    for (std::size_t bit = 0; bit < definitions.size(); ++bit) {
        const std::optional<ErrorDefinition> &definition = definitions[bit];
        if (!definition)
            continue;
        table += std::to_string(bit);
        // As the cell shows it: a table's '&' is a character.
        const std::string text = withoutMnemonics(definition->text);
        for (const std::string *field :
            {&text, &definition->severity, &definition->cause, &definition->remedy}) {
            table += style.separator;
            appendCsvField(table, *field, style);
        }
        table += "\r\n";
    }
    return table;
}
