/*
 * Checks three static helpers of DecoderPage, each called directly without a window.
 * appendScriptSafeJson turns text into a JSON string literal that can sit inside an HTML script
 * element. tableFingerprint gives a 12-character print that changes with any field, bit or
 * presence of an entry. page builds a whole HTML document with the table's data in it.
 */
#include "decoder_page.h"

#include <QTest>

class TestDecoderPage : public QObject {
    Q_OBJECT

private slots:
    void dataCannotLeaveItsScript_data();
    void dataCannotLeaveItsScript();
    void fingerprintTellsTablesApart();
    void pageHoldsItsData();
};

void TestDecoderPage::dataCannotLeaveItsScript_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("plain") << QByteArray("Power low") << QByteArray("\"Power low\"");
    QTest::newRow("the script's end")
        << QByteArray("</script><script>") << QByteArray("\"\\u003c/script\\u003e\\u003cscript\\u003e\"");
    QTest::newRow("a comment's start") << QByteArray("<!--") << QByteArray("\"\\u003c!--\"");
    QTest::newRow("an entity") << QByteArray("&amp;") << QByteArray("\"\\u0026amp;\"");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\") << QByteArray("\"a\\\"b\\\\\"");
    QTest::newRow("controls") << QByteArray("a\nb\tc\x1b") << QByteArray("\"a\\u000ab\\u0009c\\u001b\"");
    QTest::newRow("line and paragraph separators") << QByteArray("a\xe2\x80\xa8"
                                                                 "b\xe2\x80\xa9")
                                                   << QByteArray("\"a\\u2028b\\u2029\"");
    QTest::newRow("other characters as they are") << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")
                                                  << QByteArray("\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("a\xff") << QByteArray("\"a\xef\xbf\xbd\"");
}

void TestDecoderPage::dataCannotLeaveItsScript()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, json);
    std::string out;
    // out starts empty, so the comparison sees only what the helper appended for text.
    DecoderPage::appendScriptSafeJson(out, text.toStdString());
    QCOMPARE(QByteArray::fromStdString(out), json);
}

void TestDecoderPage::fingerprintTellsTablesApart()
{
    // A table of 32 entries, one per bit, with only entry 0 set; its print must be 12 characters
    // long and the same on a second call.
    ErrorDefinitions table(32);
    table[0] = ErrorDefinition{"ab", "", "", ""};
    const std::string print = DecoderPage::tableFingerprint(table);
    QCOMPARE(print.size(), std::size_t(12));
    QCOMPARE(DecoderPage::tableFingerprint(table), print);

    // Each of these differs from table in one way: the same bytes split across two fields, the
    // same entry under bit 1, a default entry at bit 0, or no entry set at all. Each must give
    // another print.
    ErrorDefinitions moved = table; // the same bytes in another field
    moved[0] = ErrorDefinition{"a", "b", "", ""};
    ErrorDefinitions otherBit(32);
    otherBit[1] = table[0];
    ErrorDefinitions emptyText(32); // an empty text defines its bit
    emptyText[0] = ErrorDefinition{};
    for (const ErrorDefinitions &other : {moved, otherBit, emptyText, ErrorDefinitions(32)})
        QVERIFY(DecoderPage::tableFingerprint(other) != print);
    // So a bit given a default entry counts as defined and is told apart from a bit left as the
    // table was made.
    QVERIFY(DecoderPage::tableFingerprint(emptyText) != DecoderPage::tableFingerprint(ErrorDefinitions(32)));
}

void TestDecoderPage::pageHoldsItsData()
{
    ErrorDefinitions table(32);
    // The '&' is the caption's mnemonic mark; the page's data must carry "Fan stall" without it,
    // and null for each bit with no definition, as bits 0 to 2 and 4 show.
    table[3] = ErrorDefinition{"Fan &stall", "fault", "", ""};
    // page embeds the data as JSON led by the fingerprint, so the fingerprint computed here must
    // equal the one inside the page.
    const std::string page = DecoderPage::page(table);
    // The caption as a cell shows it, without its mnemonic mark.
    const std::string data = "{\"fingerprint\":\"" + DecoderPage::tableFingerprint(table)
        + "\",\"errors\":[null,null,null,{\"text\":\"Fan stall\",\"severity\":\"fault\"},null,";
    QVERIFY(page.find(data) != std::string::npos);
    QVERIFY(page.starts_with("<!DOCTYPE html>"));
    QCOMPARE(page.find("qort5:"), std::string::npos); // every marker filled in
}

QTEST_GUILESS_MAIN(TestDecoderPage)
#include "tst_decoder_page.moc"
