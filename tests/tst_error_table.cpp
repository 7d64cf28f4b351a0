// Error tables as spreadsheets save them, read into definitions or refused
// whole with the line at fault; and the table --table writes, read back.
#include "cell_texts.h"
#include "error_table.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <string>

namespace {

std::string stdBytes(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// Bit 10 and bit 0 as a technician types them, with the separator sep and
// line end eol; the remedy of bit 10 spans two lines.
QByteArray technicianTable(const QByteArray &sep, const QByteArray &eol)
{
    return "Bit" + sep + "Text" + sep + "Severity" + sep + "Cause" + sep + "Remedy" + sep + "Page" + eol
        + "0x00000400" + sep + "Surchauff\xe9" + sep + "fault" + sep + "\"Fan \"\"A\"\" blocked\"" + sep
        + "\"Clean the fan." + eol + "Restart.\"" + sep + "12" + eol + "0" + sep + "Power &low" + sep + sep
        + sep + sep + eol;
}

QByteArray utf16le(const QString &text)
{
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
    definitions[10] = ErrorDefinition{
        "Surchauff\xc3\xa9", "fault", "Fan \"A\" blocked", "Clean the fan." + lineBreak + "Restart."};
    definitions[0] = ErrorDefinition{"Power &low", "", "", ""};
    return definitions;
}

} // namespace

Q_DECLARE_METATYPE(TableProblem)

class TestErrorTable : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void sizeCap();
    void loadedByItsName_data();
    void loadedByItsName();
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
    QByteArray utf8 = technicianTable(",", "\r\n");
    utf8.replace("Surchauff\xe9", "Surchauff\xc3\xa9");
    QTest::newRow("UTF-8") << utf8 << QByteArray("\r\n");
    QTest::newRow("UTF-8 with a byte order mark") << "\xef\xbb\xbf" + utf8 << QByteArray("\r\n");
    QTest::newRow("UTF-16 as \"Unicode text\" saves it")
        << utf16le(QString::fromLatin1(technicianTable("\t", "\r\n"))) << QByteArray("\r\n");
    QTest::newRow("no line end at the end, blank lines and empty rows skipped") << QByteArray(
        "bit,text,severity,cause,remedy\n\n0,Power &low\n,,,,\n10,Surchauff\xe9,fault,\"Fan \"\"A\"\" "
        "blocked\",\"Clean the fan.\nRestart.\"") << QByteArray("\n");
    QTest::newRow("a quoted field last, no line end") << QByteArray(
        "bit,text,severity,cause,remedy\n0,Power &low\n10,Surchauff\xe9,fault,\"Fan \"\"A\"\" "
        "blocked\",\"Clean the fan.\r\nRestart.\"") << QByteArray("\r\n");
    QTest::newRow("columns in another order, blanks around the bit") << QByteArray(
        "REMEDY,text,bit,cause,severity\n"
        "\"Clean the fan.\rRestart.\",Surchauff\xe9, 10 ,\"Fan \"\"A\"\" blocked\",fault\n"
        ",Power &low,\t0,,\n") << QByteArray("\r");
}

void TestErrorTable::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, lineBreak);
    const ErrorTableResult table = readErrorTable(stdBytes(bytes));
    if (const auto *fault = std::get_if<TableFault>(&table))
        QFAIL(qPrintable(QStringLiteral("refused at line %1: problem %2").arg(fault->line).arg(int(fault->problem))));
    QVERIFY(std::get<ErrorDefinitions>(table) == technicianDefinitions(stdBytes(lineBreak)));
}

void TestErrorTable::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TableProblem>("problem");
    QTest::addColumn<int>("line");

    QTest::newRow("empty") << QByteArray() << TableProblem::NoHeader << 1;
    QTest::newRow("no bit column") << QByteArray("number,text\n1,a\n") << TableProblem::NoBitColumn << 1;
    QTest::newRow("no text column") << QByteArray("\xef\xbb\xbf"
                                                  "bit;name\n1;a\n")
                                    << TableProblem::NoTextColumn << 1;
    QTest::newRow("a column twice") << QByteArray("bit,text,Text\n1,a,b\n") << TableProblem::ColumnTwice << 1;
    QTest::newRow("bit 32") << QByteArray("bit,text\n0,a\n32,b\n") << TableProblem::BitOutOfRange << 3;
    QTest::newRow("bit -1") << QByteArray("bit,text\n-1,b\n") << TableProblem::BitOutOfRange << 2;
    QTest::newRow("a bit far past 31")
        << QByteArray("bit,text\n99999999999999999999,b\n") << TableProblem::BitOutOfRange << 2;
    QTest::newRow("a mask past 32 bits")
        << QByteArray("bit,text\n0x100000000,b\n") << TableProblem::BitOutOfRange << 2;
    QTest::newRow("bit not a number") << QByteArray("bit,text\nten,b\n") << TableProblem::BitNotANumber << 2;
    QTest::newRow("bit empty, text given")
        << QByteArray("bit,text\n,b\n") << TableProblem::BitNotANumber << 2;
    QTest::newRow("bit with a sign") << QByteArray("bit,text\n+1,b\n") << TableProblem::BitNotANumber << 2;
    QTest::newRow("mask with two bits")
        << QByteArray("bit,text\n0x00000401,b\n") << TableProblem::MaskNotOneBit << 2;
    QTest::newRow("mask zero") << QByteArray("bit,text\n0x0,b\n") << TableProblem::MaskNotOneBit << 2;
    QTest::newRow("bit twice, as a number and a mask")
        << QByteArray("bit,text\r\n10,a\r\n\r\n0x400,b\r\n") << TableProblem::BitTwice << 4;
    QTest::newRow("a text over two lines, where a remedy may be")
        << QByteArray("bit;text;remedy\n1;ok;\"Clean.\nRestart.\"\n2;\"two\r\nlines\";x\n") << TableProblem::TextOverLines << 4;
    QTest::newRow("unterminated quote")
        << QByteArray("bit,text\n1,\"a\n2,b\n3,c\n") << TableProblem::UnterminatedQuote << 2;
    QTest::newRow("unterminated quote after a field over two lines")
        << QByteArray("bit,remedy,text\n1,\"a\nb\",t\n2,\"c\n") << TableProblem::UnterminatedQuote << 4;
    QTest::newRow("a quote inside a field that is not quoted")
        << QByteArray("bit,text\n1,say \"hi\"\n") << TableProblem::StrayQuote << 2;
    QTest::newRow("text after a closing quote, two lines down")
        << QByteArray("bit,text\n1,\"a\nb\nc\"d\n") << TableProblem::StrayQuote << 4;
    QTest::newRow("a field too many on a last line without its line end")
        << QByteArray("bit,text\n1,a,") << TableProblem::TooManyFields << 2;
    QTest::newRow("a mask past 32 bits, then no digit")
        << QByteArray("bit,text\n0x1000000000z,b\n") << TableProblem::BitNotANumber << 2;
    QTest::newRow("more fields than the header")
        << QByteArray("bit;text\n1;a\n2;b;c\n") << TableProblem::TooManyFields << 3;
    QTest::newRow("the separator is the header's: a comma then is text")
        << QByteArray("bit;text;x,y\n1;a;b,c\n2,b\n") << TableProblem::BitNotANumber << 3;
    QTest::newRow("lines counted in UTF-16 too")
        << utf16le(QStringLiteral("bit\ttext\r\n1\ta\r\n1\tb\r\n")) << TableProblem::BitTwice << 3;
}

void TestErrorTable::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TableProblem, problem);
    QFETCH(int, line);
    const ErrorTableResult table = readErrorTable(stdBytes(bytes));
    QVERIFY(std::holds_alternative<TableFault>(table));
    QCOMPARE(std::get<TableFault>(table).problem, problem);
    QCOMPARE(std::get<TableFault>(table).line, std::size_t(line));
}

void TestErrorTable::sizeCap()
{
    // Filled up to the cap by a long remedy: read whole.
    QByteArray table = "bit,text,remedy\n0,a,\"\n";
    table += QByteArray(qsizetype(MAX_ERROR_TABLE_BYTES) - table.size() - 2, 'x') + "\"\n";
    QCOMPARE(std::size_t(table.size()), MAX_ERROR_TABLE_BYTES);
    const ErrorTableResult whole = readErrorTable(stdBytes(table));
    QVERIFY(std::holds_alternative<ErrorDefinitions>(whole));
    QCOMPARE(std::get<ErrorDefinitions>(whole)[0]->remedy.size(), MAX_ERROR_TABLE_BYTES - 23);

    // One byte more, however good the rest: refused at the line the cap falls in.
    table.chop(1);
    table += "\n1,b\n";
    const ErrorTableResult tooLarge = readErrorTable(stdBytes(table));
    QVERIFY(std::holds_alternative<TableFault>(tooLarge));
    QCOMPARE(std::get<TableFault>(tooLarge), (TableFault{TableProblem::TooLarge, 4}));

    // Through the file: only what is read past the cap tells, not the whole.
    QTemporaryDir dir;
    const std::string path = dir.filePath("big.csv").toStdString();
    std::ofstream(path, std::ios::binary) << stdBytes(table) << std::string(3 << 20, '\n');
    const CellTexts cells = loadCellTexts({}, path);
    QVERIFY(cells.failure);
    QCOMPARE(cells.failure->failure.tableFault, (TableFault{TableProblem::TooLarge, 4}));
    QCOMPARE(cells.definitions.size(), std::size_t(32));
}

void TestErrorTable::loadedByItsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isTable");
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
        QVERIFY(!cells.definitions[0]);
        QCOMPARE(cells.definitions[1]->text, std::string("one"));
    } else {
        QCOMPARE(cells.texts, (std::vector<std::string>{"bit,text", "1,one"}));
        QCOMPARE(cells.definitions[1]->text, std::string("1,one"));
        QVERIFY(!cells.definitions[2]);
    }
}

void TestErrorTable::writtenTableReadsBack_data()
{
    QTest::addColumn<QByteArray>("texts"); // a texts file
    QTest::newRow("the example texts") << QByteArray("Power low\nFan &stall\n\nR&&D\n");
    QTest::newRow("quotes, separators, controls, Windows-1252")
        << QByteArray("say \"hi\"\r\na,b;c\td\n\x1b[2J\x07\n\"\nSurchauff\xe9\n  blanks  \n");
    QTest::newRow("32 lines and more") << QByteArray("x\n").repeated(40);
    QTest::newRow("none") << QByteArray();
}

void TestErrorTable::writtenTableReadsBack()
{
    QFETCH(QByteArray, texts);
    const ErrorDefinitions fromTexts = definitionsFromLines(errorTextLines(stdBytes(texts)));
    const std::string table = formatErrorTable(fromTexts);
    const ErrorTableResult readBack = readErrorTable(table);
    QVERIFY(std::holds_alternative<ErrorDefinitions>(readBack));
    QVERIFY(std::get<ErrorDefinitions>(readBack) == fromTexts);

    // And a table's own columns, line breaks in them included.
    ErrorDefinitions full = technicianDefinitions("\r\n");
    full[31] = ErrorDefinition{"a,\"b\" c", "warn;\ning", "\t\x01", "one\rtwo\nthree"};
    QVERIFY(std::get<ErrorDefinitions>(readErrorTable(formatErrorTable(full))) == full);
}

QTEST_GUILESS_MAIN(TestErrorTable)
#include "tst_error_table.moc"
