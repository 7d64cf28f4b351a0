#include "error_code_decoder.h"
#include "error_report.h"
#include "error_text_file.h"
#include "translations.h"
#include "window_texts.h"

#include <QLocale>
#include <QTest>

#include <string>
#include <vector>

// The window's words for the core's values, in English (the design's) and
// in German, as the user's locale chooses them.
class TestWindowTexts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void pasteRefused_data();
    void pasteRefused();
    void loadingReport_data();
    void loadingReport();
    void spokenSummary_data();
    void spokenSummary();
    void invalidCode_data();
    void invalidCode();
    void followsTheEnvironment();

private:
    void useLanguage(const QString &language);
};

namespace {

void addLanguageRow(const char *name, const char *language, const QString &expected)
{
    QTest::addRow("%s, %s", language, name) << QString::fromLatin1(language) << expected;
}

const std::vector<std::string> TEXTS = {"Power &low", "", "Fan stall"};

} // namespace

void TestWindowTexts::useLanguage(const QString &language)
{
    QLocale::setDefault(QLocale(language));
    Translations::install();
}

void TestWindowTexts::init()
{
    // Each row chooses its language; a row without one sees English.
    useLanguage(QStringLiteral("en"));
}

void TestWindowTexts::cleanupTestCase()
{
    useLanguage(QStringLiteral("en"));
}

void TestWindowTexts::pasteRefused_data()
{
    QTest::addColumn<QByteArray>("pasted");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QByteArray &pasted, const char *language,
                         const QString &expected) {
        QTest::addRow("%s, %s", language, name) << pasted << QString::fromLatin1(language) << expected;
    };
    row("blank inside", "12 34", "en",
        "\"12 34\" was not pasted: a code has no blanks or line breaks inside.");
    row("line end inside, shown escaped", "12\n34", "en",
        "\"12\\x0a34\" was not pasted: a code has no blanks or line breaks inside.");
    row("not a letter or digit", "1-2", "en", "\"1-2\" was not pasted: a code has only letters and digits.");
    row("a letter beyond ASCII", "1\xc3\xa9", "en",
        QStringLiteral("\"1\u00e9\" was not pasted: a code has only the digits 0-9 and A-F."));
    row("fullwidth digits", "\xef\xbc\x91\xef\xbc\x92", "en",
        QStringLiteral("\"\uff11\uff12\" was not pasted: a code has only the digits 0-9 and A-F."));
    row("fullwidth digits", "\xef\xbc\x91\xef\xbc\x92", "de",
        QStringLiteral("\u201e\uff11\uff12\u201c wurde nicht eingef\u00fcgt: Ein Code hat nur die Ziffern "
                       "0-9 und A-F."));
    row("nine digits", "123456789", "en", "\"123456789\" was not pasted: a code has at most 8 digits.");
    // Letters that are no digits are not called digits.
    row("nine letters", "GHIJKLMNO", "en", "\"GHIJKLMNO\" was not pasted: a code has at most 8 characters.");
    row("long text, cut", QByteArray(50, '7'), "en",
        "\"" + QString(40, u'7') + "...\" was not pasted: a code has at most 8 digits.");
    row("nine letters", "GHIJKLMNO", "de",
        QStringLiteral(
            "\u201eGHIJKLMNO\u201c wurde nicht eingef\u00fcgt: Ein Code hat h\u00f6chstens 8 Zeichen."));
    row("blank inside", "12 34", "de",
        QStringLiteral(
            "\u201e12 34\u201c wurde nicht eingef\u00fcgt: Ein Code enth\u00e4lt keine Leerzeichen oder "
            "Zeilenumbr\u00fcche."));
    // A locale without a translation keeps the design's English.
    row("nine digits", "123456789", "fr", "\"123456789\" was not pasted: a code has at most 8 digits.");
}

void TestWindowTexts::pasteRefused()
{
    QFETCH(QByteArray, pasted);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    const PastedCode result = readPastedCode(pasted.toStdString());
    QCOMPARE(result.kind, PastedCode::Kind::Refused);
    useLanguage(language);
    QCOMPARE(WindowTexts::pasteRefused(result), expected);
}

void TestWindowTexts::loadingReport_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, LoadFailure::Kind kind, const char *language,
                         const QString &expected) {
        QTest::addRow("%s, %s", language, name) << int(kind) << QString::fromLatin1(language) << expected;
    };
    // The system's reason is the terminal's; the box keeps the design's two lines.
    row("missing", LoadFailure::Kind::CannotOpen, "en",
        "Loading ErrorCodes from file \"/d/t.dat\" failed!\nUnable to open file \"/d/t.dat\" [EFOpenError]");
    row("not a file", LoadFailure::Kind::NotRegular, "en",
        "Loading ErrorCodes from file \"/d/t.dat\" failed!\n\"/d/t.dat\" is not a regular file "
        "[EFOpenError]");
    row("unreadable", LoadFailure::Kind::CannotRead, "en",
        "Loading ErrorCodes from file \"/d/t.dat\" failed!\nUnable to read file \"/d/t.dat\" [EReadError]");
    row("missing", LoadFailure::Kind::CannotOpen, "de",
        QStringLiteral("Laden der Fehlertexte aus Datei \u201e/d/t.dat\u201c fehlgeschlagen!\n"
                       "Datei \u201e/d/t.dat\u201c kann nicht ge\u00f6ffnet werden [EFOpenError]"));
}

void TestWindowTexts::loadingReport()
{
    QFETCH(int, kind);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    useLanguage(language);
    QCOMPARE(WindowTexts::loadingReport("/d/t.dat", LoadFailure{LoadFailure::Kind(kind), "No such file"}),
        expected);
}

void TestWindowTexts::spokenSummary_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QByteArray &code, const char *language,
                         const QString &expected) {
        QTest::addRow("%s, %s", language, name) << code << QString::fromLatin1(language) << expected;
    };
    row("two, an unlabelled bit named", "00000005", "en", "2 active: Power low; Fan stall");
    row("one", "00000002", "en", "1 active: bit 1");
    row("none", "00000000", "en", "No active errors");
    row("undecodable says nothing", "0000G000", "en", QString());
    row("three", "00000007", "de", "3 aktiv: Power low; Bit 1; Fan stall");
    row("none", "00000000", "de", "Keine aktiven Fehler");
}

void TestWindowTexts::spokenSummary()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    useLanguage(language);
    QCOMPARE(WindowTexts::spokenSummary(makeErrorReport(code.toStdString(), definitionsFromLines(TEXTS))),
        expected);
}

void TestWindowTexts::invalidCode_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    addLanguageRow("the design's words", "en", "\"$0000G000\" is an invalid integer");
    addLanguageRow("German", "de", QStringLiteral("\u201e$0000G000\u201c ist keine g\u00fcltige Zahl"));
}

void TestWindowTexts::invalidCode()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    useLanguage(language);
    QCOMPARE(WindowTexts::invalidCode("0000G000"), expected);
    // A copied report is the terminal's, in any language.
    QCOMPARE(
        WindowTexts::invalidCodeInReport("0000G000"), std::string("\"$0000G000\" is an invalid integer"));
}

void TestWindowTexts::followsTheEnvironment()
{
    // CTest runs this with the locale's variables set, as a user's session has them.
    const QString expected = qEnvironmentVariable("QORT5_EXPECTED_WORDS");
    if (expected.isEmpty())
        QSKIP("needs a locale in the environment and QORT5_EXPECTED_WORDS");
    QLocale::setDefault(QLocale::system());
    Translations::install();
    QCOMPARE(WindowTexts::spokenSummary(makeErrorReport("0", {})), expected);
}

QTEST_GUILESS_MAIN(TestWindowTexts)
#include "tst_window_texts.moc"
