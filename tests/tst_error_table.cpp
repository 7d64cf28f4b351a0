// Error tables as spreadsheets save them, read into definitions or refused
// whole with the line and row at fault; and the table --table writes, read back.
#include "cell_texts.h"
#include "error_table.h"
#include "terminal_texts.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <string>

namespace {

// Keeps embedded NUL bytes, which the UTF-16 rows and the NUL row depend on.
std::string stdBytes(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// Bit 10 and bit 0 as a technician types them, with the separator sep and
// line end eol; the remedy of bit 10 spans two lines.
QByteArray technicianTable(const QByteArray &sep, const QByteArray &eol)
{
    // The six-column header includes "Page", which no definition uses. Bit 10 is given as its mask
    // 0x400 = 1 << 10, with a non-UTF-8 byte in its text. Its cause is quoted with doubled quotes,
    // and its quoted remedy spans the line end `eol`. Bit 0's row leaves its last four cells
    // empty.
    return "Bit" + sep + "Text" + sep + "Severity" + sep + "Cause" + sep + "Remedy" + sep + "Page" + eol
        + "0x00000400" + sep + "Surchauff\xe9" + sep + "fault" + sep + "\"Fan \"\"A\"\" blocked\"" + sep
        + "\"Clean the fan." + eol + "Restart.\"" + sep + "12" + eol + "0" + sep + "Power &low" + sep + sep
        + sep + sep + eol;
}

QByteArray utf16le(const QString &text)
{
    // Starts with the byte order mark, then writes each UTF-16 unit low byte first. Rows that want
    // no mark drop it with mid(2).
    QByteArray bytes("\xff\xfe");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

ErrorDefinitions technicianDefinitions(const std::string &lineBreak)
{
    ErrorDefinitions definitions(32);
    // What technicianTable must read into: the text converted to UTF-8, the doubled quotes undone,
    // and the remedy keeping the line break exactly as the quoted field held it.
    definitions[10] = ErrorDefinition{
        "Surchauff\xc3\xa9", "fault", "Fan \"A\" blocked", "Clean the fan." + lineBreak + "Restart."};
    // '&' is a character of a table's text: the caption takes it doubled.
    definitions[0] = ErrorDefinition{"Power &&low", "", "", ""};
    return definitions;
}

// What every cell shows: a texts file's mnemonic marks are no part of it.
ErrorDefinitions shown(ErrorDefinitions definitions)
{
    // Takes the definitions by value and edits the copy, so callers can compare two unchanged
    // inputs.
    for (std::optional<ErrorDefinition> &definition : definitions) {
        if (definition)
            definition->text = withoutMnemonics(definition->text);
    }
    return definitions;
}

ErrorDefinitions definitionsOf(const ErrorTableResult &table)
{
    // Logs the fault's wording, so a failing comparison shows why the table was refused.
    if (const auto *fault = std::get_if<TableFault>(&table))
        qWarning("refused: %s", TerminalTexts::tableFaultText(*fault).c_str());
    // On a fault this returns an empty vector, which never equals a 32-entry expectation, so the
    // test fails.
    return std::holds_alternative<ErrorTable>(table) ? std::get<ErrorTable>(table).definitions
                                                     : ErrorDefinitions();
}

} // namespace

class TestErrorTable : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void readsAsSpreadsheetsDo_data();
    void readsAsSpreadsheetsDo();
    void refuses_data();
    void refuses();
    void sizeCap();
    void loadedByItsName_data();
    void loadedByItsName();
    void tabSeparatedTextIsATable();
    void writtenTableReadsBack_data();
    void writtenTableReadsBack();
};

void TestErrorTable::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("lineBreak"); // as the quoted remedy holds it

    QTest::newRow("semicolons, CR LF, Windows-1252") << technicianTable(";", "\r\n") << QByteArray("\r\n");
    QTest::newRow("commas, LF") << technicianTable(",", "\n") << QByteArray("\n");
    QTest::newRow("tabs, LF") << technicianTable("\t", "\n") << QByteArray("\n");
    // The same table in UTF-8: the single-byte letter is swapped for its two-byte form. Both rows
    // must give equal definitions, so the reader has to tell the two encodings apart.
    QByteArray utf8 = technicianTable(",", "\r\n");
    utf8.replace("Surchauff\xe9", "Surchauff\xc3\xa9");
    QTest::newRow("UTF-8") << utf8 << QByteArray("\r\n");
    QTest::newRow("UTF-8 with a byte order mark") << "\xef\xbb\xbf" + utf8 << QByteArray("\r\n");
    // fromLatin1 maps each byte to the same code point, so the UTF-16 text carries the same letter
    // as the single-byte table.
    QTest::newRow("UTF-16 as \"Unicode text\" saves it")
        << utf16le(QString::fromLatin1(technicianTable("\t", "\r\n"))) << QByteArray("\r\n");
    // Lower-case headings without "Page", a blank line, a row of bare separators, and bit 0's row
    // with fewer fields than the header. The quoted remedy ends the file without a line end.
    QTest::newRow("no line end at the end, blank lines and empty rows skipped") << QByteArray(
        "bit,text,severity,cause,remedy\n\n0,Power &low\n,,,,\n10,Surchauff\xe9,fault,\"Fan \"\"A\"\" "
        "blocked\",\"Clean the fan.\nRestart.\"") << QByteArray("\n");
    QTest::newRow("a quoted field last, no line end") << QByteArray(
        "bit,text,severity,cause,remedy\n0,Power &low\n10,Surchauff\xe9,fault,\"Fan \"\"A\"\" "
        "blocked\",\"Clean the fan.\r\nRestart.\"") << QByteArray("\r\n");
    // Headings are matched in any case and any order. Blanks and a tab around the bit are trimmed.
    // A lone CR inside the quoted remedy is kept as it is.
    QTest::newRow("columns in another order, blanks around the bit") << QByteArray(
        "REMEDY,text,bit,cause,severity\n"
        "\"Clean the fan.\rRestart.\",Surchauff\xe9, 10 ,\"Fan \"\"A\"\" blocked\",fault\n"
        ",Power &low,\t0,,\n") << QByteArray("\r");
    // The separator is the header's, not the first line's.
    QTest::newRow("a blank first line before a ; table")
        << "\r\n" + technicianTable(";", "\r\n") << QByteArray("\r\n");
    // Every line end is followed by ';', and chopped(1) removes the one after the last line.
    // Inside the quoted remedy that ';' belongs to the field, which is why the line break expected
    // there is CR LF followed by ';'.
    QTest::newRow("placed at B3: empty rows, an empty first column")
        << ";;;;;;;\r\n;;;;;;;\r\n;" + technicianTable(";", "\r\n").replace("\r\n", "\r\n;").chopped(1)
        << QByteArray("\r\n;");
    // A leading line that names the separator is skipped, not read as the header.
    QTest::newRow("Excel's separator line, sep=;")
        << "sep=;\r\n" + technicianTable(";", "\r\n") << QByteArray("\r\n");
    QTest::newRow("Excel's separator line for tabs")
        << "sep=\t\r\n" + technicianTable("\t", "\r\n") << QByteArray("\r\n");
}

void TestErrorTable::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, lineBreak);
    const ErrorTableResult table = readErrorTable(stdBytes(bytes));
    QVERIFY(definitionsOf(table) == technicianDefinitions(stdBytes(lineBreak)));
    // "Page" is told; an empty column is not.
    const bool page = bytes.contains("Page") || bytes.contains(QByteArray("P\0a\0g\0e", 7));
    QCOMPARE(std::get<ErrorTable>(table).unusedColumns,
        page ? std::vector<std::string>{"Page"} : std::vector<std::string>{});
}

void TestErrorTable::readsAsSpreadsheetsDo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QByteArray>("text"); // as the definition holds it: '&' doubled
    QTest::addColumn<QByteArray>("remedy");
    QTest::addColumn<QByteArray>("unused"); // the unused columns, each ended with '|'

    // A quote inside a field that does not start with one is kept as a literal character.
    QTest::newRow("a quote inside a field that is not quoted")
        << QByteArray("bit;text;remedy\r\n3;Cable \"loose\";Plug \"X1\" in\r\n") << 3
        << QByteArray("Cable \"loose\"") << QByteArray("Plug \"X1\" in") << QByteArray();
    // In a text, line breaks and the blanks around them fold into one space. In a remedy, the line
    // break is kept.
    QTest::newRow("Alt+Enter in the text: one line; in the remedy: kept")
        << QByteArray("bit,text,remedy\r\n3,\"Cable \n\n  loose\",\"Plug it\nin\"\r\n") << 3
        << QByteArray("Cable loose") << QByteArray("Plug it\nin") << QByteArray();
    // Line breaks at either end of a text are dropped, not turned into spaces.
    QTest::newRow("Alt+Enter at the end of the text") << QByteArray("bit,text\r\n3,\"\nCable\n\"\r\n") << 3
                                                      << QByteArray("Cable") << QByteArray() << QByteArray();
    // The '&' is doubled in the definition, and the single-byte letters come out as UTF-8.
    QTest::newRow("& is a character, Windows-1252")
        << QByteArray("bit;text\r\n3;\xd6l & Wasser im Geh\xe4use\r\n") << 3
        << QByteArray("\xc3\x96l && Wasser im Geh\xc3\xa4use") << QByteArray() << QByteArray();
    // A bit cell of exactly eight hex digits is read as a mask: 0x10 = 1 << 4.
    QTest::newRow("eight hex digits are a mask: 00000010 is bit 4")
        << QByteArray("bit,text\r\n00000010,four\r\n") << 4 << QByteArray("four") << QByteArray()
        << QByteArray();
    // 0x80000000 = 1 << 31. The prefix is accepted in capitals too.
    QTest::newRow("a mask in capitals, 0X") << QByteArray("bit,text\r\n0X80000000,last\r\n") << 31
                                            << QByteArray("last") << QByteArray() << QByteArray();
    // Two digits with a leading zero are still a bit number. Three digits, as in "007", are
    // refused.
    QTest::newRow("a leading zero") << QByteArray("bit,text\r\n07,seven\r\n") << 7 << QByteArray("seven")
                                    << QByteArray() << QByteArray();
    // German headings are recognised in any case. "Seite" is unused and is reported as such.
    QTest::newRow("German headings, Windows-1252, any case")
        << QByteArray("BIT;Text;Schweregrad;URSACHE;Ma\xdfnahme;Seite\r\n3;Pumpe;Fehler;Ventil;Ventil "
                      "\xf6\x66\x66nen;7\r\n")
        << 3 << QByteArray("Pumpe") << QByteArray("Ventil \xc3\xb6\x66\x66nen") << QByteArray("Seite|");
    // "abhilfe" is taken as the remedy column. Unused columns are listed in order, and a name that
    // appears twice is listed once.
    QTest::newRow("Abhilfe, two unused columns, one of them twice")
        << QByteArray("bit,text,abhilfe,Remedies,Page,Page\n3,Pump,Open,x,1,2\n") << 3 << QByteArray("Pump")
        << QByteArray("Open") << QByteArray("Remedies|Page|");
}

void TestErrorTable::readsAsSpreadsheetsDo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bit);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, remedy);
    QFETCH(QByteArray, unused);
    const ErrorTableResult table = readErrorTable(stdBytes(bytes));
    const ErrorDefinitions definitions = definitionsOf(table);
    // The definitions always have 32 entries, whatever the table holds.
    QCOMPARE(definitions.size(), std::size_t(32));
    QVERIFY(definitions[std::size_t(bit)]);
    QCOMPARE(QByteArray::fromStdString(definitions[std::size_t(bit)]->text), text);
    QCOMPARE(QByteArray::fromStdString(definitions[std::size_t(bit)]->remedy), remedy);
    // Exactly one bit is defined, so no row leaked into another bit.
    QCOMPARE(
        std::count_if(definitions.begin(), definitions.end(), [](const auto &d) { return d.has_value(); }),
        1);
    QByteArray columns;
    for (const std::string &column : std::get<ErrorTable>(table).unusedColumns)
        columns += QByteArray::fromStdString(column) + '|';
    QCOMPARE(columns, unused);
}

void TestErrorTable::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // the line, the row where it differs, and why

    QTest::newRow("empty") << QByteArray() << "line 1: no header row";
    // A line of bare separators counts as empty, so there is still no header.
    QTest::newRow("blank lines alone") << QByteArray("\r\n;;;\r\n") << "line 1: no header row";
    QTest::newRow("no bit column") << QByteArray("number,text\n1,a\n")
                                   << "line 1: no \"bit\" column in the header";
    QTest::newRow("no text column") << QByteArray("\xef\xbb\xbf"
                                                  "bit;name\n1;a\n")
                                    << "line 1: no \"text\" column in the header";
    // Headings are compared without regard to case, so "text" and "Text" name the same column.
    QTest::newRow("a column twice") << QByteArray("bit,text,Text\n1,a,b\n")
                                    << "line 1: a column named twice in the header";
    // Two different headings for the remedy count as one column named twice.
    QTest::newRow("a remedy twice, in German") << QByteArray("Bit;Text;Abhilfe;Ma\xdfnahme\n1;a;b;c\n")
                                               << "line 1: a column named twice in the header";
    QTest::newRow("a title row above the header")
        << QByteArray("Fehlertabelle QORT5;;\r\n;;\r\nBit;Text;Ursache\r\n3;Pumpe;Ventil\r\n")
        << "line 3: the header must be the first row: delete the rows above it";
    // The comma in the title does not set the separator; the ';' header found below it does.
    QTest::newRow("a title row with a comma above a ';' header")
        << QByteArray("QORT5 error table, rev 3;;\r\nbit;text;cause\r\n0;Power low;x\r\n")
        << "line 2: the header must be the first row: delete the rows above it";
    QTest::newRow("a title of one cell above a tab header")
        << QByteArray("QORT5 error table\r\n\r\nbit\ttext\r\n0\ta\r\n")
        << "line 3: the header must be the first row: delete the rows above it";
    QTest::newRow("a title block of ten rows above the header")
        << "Fehlertabelle QORT5;\r\n" + QByteArray("Stand 2026;\r\n").repeated(8) + "Bit;Text\r\n3;Pumpe\r\n"
        << "line 10: the header must be the first row: delete the rows above it";
    QTest::newRow("a header further down is not looked for")
        << "Fehlertabelle QORT5;\r\n" + QByteArray("Stand 2026;\r\n").repeated(9) + "Bit;Text\r\n3;Pumpe\r\n"
        << "line 1: no \"bit\" column in the header";
    QTest::newRow("a title row and no header") << QByteArray("Fehlertabelle QORT5\r\n3;Pumpe\r\n\"x\r\n")
                                               << "line 1: no \"bit\" column in the header";
    // These rows begin with the signatures of the spreadsheet formats named in the row names, and
    // are refused as a whole file with no line number.
    QTest::newRow(".xlsx renamed .csv") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8)
                                        << "this is a spreadsheet file, not CSV: save it as CSV";
    QTest::newRow(".xls renamed .csv") << QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\x00\x00", 10)
                                       << "this is a spreadsheet file, not CSV: save it as CSV";
    // mid(2) drops the byte order mark, which leaves bare UTF-16 bytes.
    QTest::newRow("UTF-16 without a byte order mark")
        << utf16le(QStringLiteral("bit\ttext\r\n1\ta\r\n")).mid(2)
        << "UTF-16 without a byte order mark: save it as UTF-8 or Unicode text";
    QTest::newRow("a NUL byte") << QByteArray("bit,text\n1,a\n2,b\0c\n", 19)
                                << "line 3: a NUL byte: this is not a text file; save the table as CSV";
    QTest::newRow("bit 32") << QByteArray("bit,text\n0,a\n32,b\n") << "line 3: the bit is outside 0 to 31";
    QTest::newRow("bit -1") << QByteArray("bit,text\n-1,b\n") << "line 2: the bit is outside 0 to 31";
    // A number far past 64 bits is reported as out of range, not as "not a number".
    QTest::newRow("a bit far past 31")
        << QByteArray("bit,text\n99999999999999999999,b\n") << "line 2: the bit is outside 0 to 31";
    QTest::newRow("a mask past 32 bits")
        << QByteArray("bit,text\n0x100000000,b\n") << "line 2: the bit is outside 0 to 31";
    const QString notABit = QStringLiteral("line 2: \"%1\" is not a bit number (0 to 31) or a mask "
                                           "(0x00000400 or 00000400)");
    QTest::newRow("bit not a number") << QByteArray("bit,text\nten,b\n") << notABit.arg("ten");
    QTest::newRow("a no-break space after the bit, Windows-1252")
        << QByteArray("bit;text\r\n9\xa0;b\r\n") << notABit.arg("9\\u00A0");
    QTest::newRow("a no-break space after the bit, UTF-8")
        << QByteArray("bit;text\r\n9\xc2\xa0;b\r\n") << notABit.arg("9\\u00A0");
    QTest::newRow("a zero-width space before the bit")
        << QByteArray("bit;text\r\n\xe2\x80\x8b\x39;b\r\n") << notABit.arg("\\u200B9");
    // Three digits are neither a bit number nor an eight-digit mask, and neither are seven hex
    // digits.
    QTest::newRow("three digits") << QByteArray("bit,text\n007,b\n") << notABit.arg("007");
    QTest::newRow("seven hex digits") << QByteArray("bit,text\n0000010,b\n") << notABit.arg("0000010");
    QTest::newRow("bit empty, text given") << QByteArray("bit,text\n,b\n") << "line 2: the bit cell is empty";
    QTest::newRow("bit with a sign") << QByteArray("bit,text\n+1,b\n") << notABit.arg("+1");
    // 0x401 sets bits 0 and 10. 00000011 sets bits 0 and 4. 0x0 sets none. Each is refused.
    QTest::newRow("mask with two bits")
        << QByteArray("bit,text\n0x00000401,b\n") << "line 2: the mask does not have exactly one bit set";
    QTest::newRow("eight hex digits with two bits")
        << QByteArray("bit,text\n00000011,b\n") << "line 2: the mask does not have exactly one bit set";
    QTest::newRow("mask zero") << QByteArray("bit,text\n0x0,b\n")
                               << "line 2: the mask does not have exactly one bit set";
    QTest::newRow("bit twice, as a number and a mask")
        << QByteArray("bit,text\r\n10,a\r\n\r\n0x400,b\r\n") << "line 4: the bit is given twice";
    QTest::newRow("bit twice, below a cell over two lines")
        << QByteArray("bit;text;remedy\r\n1;ok;\"Clean.\r\nRestart.\"\r\n2;a;\r\n2;b;\r\n")
        << "line 5 (row 4): the bit is given twice";
    QTest::newRow("bit twice, below Excel's separator line")
        << QByteArray("sep=;\r\nbit;text\r\n1;a\r\n1;b\r\n") << "line 4 (row 3): the bit is given twice";
    QTest::newRow("unterminated quote")
        << QByteArray("bit,text\n1,\"a\n2,b\n3,c\n") << "line 2: a quoted field has no closing quote";
    QTest::newRow("unterminated quote after a field over two lines") << QByteArray(
        "bit,remedy,text\n1,\"a\nb\",t\n2,\"c\n") << "line 4 (row 3): a quoted field has no closing quote";
    QTest::newRow("a missing closing quote, told where the field opens, not at the next quote")
        << QByteArray("bit,text,remedy\r\n1,a,\"Open\r\n2,b,c\r\n3,c,\"Plug \"\"X1\"\" in\"\r\n")
        << "line 2: a quoted field has no closing quote";
    QTest::newRow("text after a closing quote")
        << QByteArray("bit,text\n1,\"a\"b\n") << "line 2: text after the closing quote of a quoted field";
    // A trailing separator with no line end still adds one empty field, which makes three fields
    // against a header of two.
    QTest::newRow("a field too many on a last line without its line end")
        << QByteArray("bit,text\n1,a,") << "line 2: more fields than the header";
    // A long mask followed by a non-digit is reported as not a bit, not as out of range.
    QTest::newRow("a mask past 32 bits, then no digit")
        << QByteArray("bit,text\n0x1000000000z,b\n") << notABit.arg("0x1000000000z");
    QTest::newRow("more fields than the header")
        << QByteArray("bit;text\n1;a\n2;b;c\n") << "line 3: more fields than the header";
    // With ';' as the header's separator, "2,b" is a single cell and becomes the bit cell.
    QTest::newRow("the separator is the header's: a comma then is text")
        << QByteArray("bit;text;x,y\n1;a;b,c\n2,b\n")
        << "line 3: \"2,b\" is not a bit number (0 to 31) or a mask (0x00000400 or 00000400)";
    QTest::newRow("lines counted in UTF-16 too")
        << utf16le(QStringLiteral("bit\ttext\r\n1\ta\r\n1\tb\r\n")) << "line 3: the bit is given twice";
}

void TestErrorTable::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const ErrorTableResult table = readErrorTable(stdBytes(bytes));
    QVERIFY(std::holds_alternative<TableFault>(table));
    QCOMPARE(QString::fromStdString(TerminalTexts::tableFaultText(std::get<TableFault>(table))), message);
}

void TestErrorTable::sizeCap()
{
    // Filled up to the cap by a long remedy: read whole.
    QByteArray table = "bit,text,remedy\n0,a,\"\n";
    // The header and "0,a,\"\n" take 16 + 6 = 22 bytes, and the closing quote and line end take 2.
    // The remedy is therefore the opening line end plus MAX - 24 x's, which is MAX - 23 bytes.
    table += QByteArray(qsizetype(MAX_ERROR_TABLE_BYTES) - table.size() - 2, 'x') + "\"\n";
    QCOMPARE(std::size_t(table.size()), MAX_ERROR_TABLE_BYTES);
    const ErrorTableResult whole = readErrorTable(stdBytes(table));
    QCOMPARE(definitionsOf(whole)[0]->remedy.size(), MAX_ERROR_TABLE_BYTES - 23);

    // One byte more, however good the rest: refused, with no line to name.
    table.chop(1);
    // The table is now past the cap, so it is refused as a whole-file fault instead of being read.
    table += "\n1,b\n";
    const ErrorTableResult tooLarge = readErrorTable(stdBytes(table));
    QVERIFY(std::holds_alternative<TableFault>(tooLarge));
    QCOMPARE(TerminalTexts::tableFaultText(std::get<TableFault>(tooLarge)), "the file is larger than 1 MiB");

    // Through the file: only what is read past the cap tells, not the whole.
    QTemporaryDir dir;
    const std::string path = dir.filePath("big.csv").toStdString();
    // Adds 3 << 20 = 3145728 line ends after the table, which alone would read as blank lines. The
    // file is written in binary mode so that no line end is translated.
    std::ofstream(path, std::ios::binary) << stdBytes(table) << std::string(3 << 20, '\n');
    const CellTexts cells = loadCellTexts({}, path);
    QVERIFY(cells.failure);
    // The fault is a whole-file TooLarge and carries no line.
    QCOMPARE(cells.failure->failure.tableFault, (wholeFileFault(TableProblem::TooLarge)));
    // Even a failed load yields 32 definitions.
    QCOMPARE(cells.definitions.size(), std::size_t(32));
}

void TestErrorTable::loadedByItsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isTable");
    // The extension is matched without regard to case. It must be the last suffix and must follow
    // a dot, as the rows below show.
    QTest::newRow(".csv") << "errors.csv" << true;
    QTest::newRow(".TSV") << "errors.TSV" << true;
    QTest::newRow(".Csv") << "errors.Csv" << true;
    QTest::newRow(".dat") << "errors.dat" << false;
    QTest::newRow("csv without a dot") << "errorscsv" << false;
    QTest::newRow(".csv.dat") << "errors.csv.dat" << false;
}

void TestErrorTable::loadedByItsName()
{
    QFETCH(QString, name);
    QFETCH(bool, isTable);
    QTemporaryDir dir;
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << "bit,text\n1,one\n";
    const CellTexts cells = loadCellTexts({}, path);
    QVERIFY(!cells.failure);
    QCOMPARE(cells.definitions.size(), std::size_t(32));
    if (isTable) {
        // The captions for all 32 cells; bit 1's row alone defines a bit.
        std::vector<std::string> captions(32);
        captions[1] = "one";
        QCOMPARE(cells.texts, captions);
        // Only bit 1's row defines a bit; bit 0 stays undefined.
        QVERIFY(!cells.definitions[0]);
        QCOMPARE(cells.definitions[1]->text, std::string("one"));
    } else {
        // A file that is not a table is read as texts, one line per bit in order, so even the
        // header line becomes bit 0's caption.
        QCOMPARE(cells.texts, (std::vector<std::string>{"bit,text", "1,one"}));
        QCOMPARE(cells.definitions[1]->text, std::string("1,one"));
        // Only two lines, so bit 2 has no definition.
        QVERIFY(!cells.definitions[2]);
    }
}

void TestErrorTable::tabSeparatedTextIsATable()
{
    // "Unicode text" and "Text (tab delimited)" under the name the
    // spreadsheet gives them, and a texts file whose first line has a tab.
    QTemporaryDir dir;
    const auto load = [&dir](const QString &name, const QByteArray &bytes) {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << stdBytes(bytes);
        return loadCellTexts({}, path);
    };
    // Each buffer is loaded under a .txt name and must be read as a table because of its tabs.
    for (const QByteArray &bytes : {utf16le(QStringLiteral("Bit\tText\tRemedies\r\n1\tone\t\r\n")),
             QByteArray("bit\ttext\r\n1\tone\r\n"),
             // As Calc saves it: every text cell quoted.
             QByteArray("\"Bit\"\t\"Text\"\n1\t\"one\"\n"),
             // Placed at B2: an empty row, then an empty first column.
             QByteArray("\t\t\t\n\t\"Bit\"\t\"Text\"\n\t1\t\"one\"\n"),
             QByteArray("Bit\tText\r\n1\tone\r\n3\tone\r\n3\tb\r\n")}) {
        const CellTexts cells = load(QStringLiteral("Fehler.txt"), bytes);
        if (bytes.contains("3\tb")) {
            QVERIFY(cells.failure);
            QCOMPARE(TerminalTexts::tableFaultText(*cells.failure->failure.tableFault),
                "line 4: the bit is given twice");
            continue;
        }
        QVERIFY(!cells.failure);
        QCOMPARE(cells.texts[1], std::string("one"));
        QCOMPARE(cells.texts[0], std::string());
        // Only the UTF-16 buffer, which starts with the byte order mark's first byte, has the
        // unused "Remedies" column.
        QCOMPARE(cells.unusedColumns,
            bytes.startsWith("\xff") ? std::vector<std::string>{"Remedies"} : std::vector<std::string>{});
    }
    // Under the .dat name, lines with tabs stay texts and are kept verbatim.
    const CellTexts texts = load(QStringLiteral("Qort5_Error.dat"), "Power\tlow\nbit\ttext\n");
    QCOMPARE(texts.texts, (std::vector<std::string>{"Power\tlow", "bit\ttext"}));
}

void TestErrorTable::writtenTableReadsBack_data()
{
    QTest::addColumn<QByteArray>("texts"); // a texts file
    QTest::newRow("the example texts") << QByteArray("Power low\nFan &stall\n\nR&&D\n");
    QTest::newRow("quotes, separators, controls, Windows-1252")
        << QByteArray("say \"hi\"\r\na,b;c\td\n\x1b[2J\x07\n\"\nSurchauff\xe9\n  blanks  \n");
    // 40 lines, which is more than the 32 bits.
    QTest::newRow("32 lines and more") << QByteArray("x\n").repeated(40);
    QTest::newRow("none") << QByteArray();
}

void TestErrorTable::writtenTableReadsBack()
{
    QFETCH(QByteArray, texts);
    // Each cell shows the same text.
    const ErrorDefinitions fromTexts = definitionsFromLines(errorTextLines(stdBytes(texts)));
    const std::string table = formatErrorTable(fromTexts);
    QVERIFY(shown(definitionsOf(readErrorTable(table))) == shown(fromTexts));

    // And a table's own columns, line breaks in them included, with each
    // separator; ';' as German Excel opens it, behind a byte order mark.
    ErrorDefinitions full = technicianDefinitions("\r\n");
    // Bit 31 gets separators, quotes, a doubled '&', a line break, a tab and a control byte in its
    // fields.
    full[31] = ErrorDefinition{"a,\"b\" c && d", "warn;\ning", "\t\x01", "one\rtwo\nthree"};
    // The default style must read back exactly, the remedy's CR LF included.
    QVERIFY(definitionsOf(readErrorTable(formatErrorTable(full))) == full);
    // For a terminal, only the rows' line ends act: a CR inside a quoted
    // field would send the cursor back over its row.
    const std::string safe = formatErrorTable(full, TableStyle{',', false, true});
    // Four rows (the header and bits 0, 10 and 31) give 4 CR and 4 LF. Line ends and control bytes
    // inside fields are written as \x escapes.
    QCOMPARE(std::count(safe.begin(), safe.end(), '\r'), 4);
    QCOMPARE(std::count(safe.begin(), safe.end(), '\n'), 4);
    QVERIFY(safe.find(",one\\x0dtwo\\x0athree\r\n") != std::string::npos);
    QVERIFY(safe.find("\\x01") != std::string::npos);
    for (const char separator : {',', ';', '\t'}) {
        // With each separator, this style starts with the byte order mark and a "bit" then "text"
        // header, and must still read back exactly.
        const std::string written = formatErrorTable(full, TableStyle{separator, true, false});
        QVERIFY(written.starts_with(std::string("\xef\xbb\xbf"
                                                "bit")
            + separator + "text"));
        QVERIFY(definitionsOf(readErrorTable(written)) == full);
    }
}

QTEST_GUILESS_MAIN(TestErrorTable)
#include "tst_error_table.moc"
