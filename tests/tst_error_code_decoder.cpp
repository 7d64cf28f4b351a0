#include "error_code_decoder.h"

#include <QTest>

#include <string>

class TestErrorCodeDecoder : public QObject {
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void rejects_data();
    void rejects();
};

void TestErrorCodeDecoder::decodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("setCells");

    QList<int> all;
    for (int n = 1; n <= ERROR_CODE_BYTES_COUNT; ++n)
        all << n;

    QTest::newRow("all clear") << QByteArray("00000000") << QList<int>{};
    QTest::newRow("bit 0 is cell 1") << QByteArray("00000001") << QList<int>{1};
    QTest::newRow("bit 31 is cell 32") << QByteArray("80000000") << QList<int>{32};
    QTest::newRow("upper case all set") << QByteArray("FFFFFFFF") << all;
    QTest::newRow("lower case all set") << QByteArray("ffffffff") << all;
    QTest::newRow("bits 21 and 23") << QByteArray("00A00000") << QList<int>{22, 24};
    QTest::newRow("blanks read as 0") << QByteArray("  A     ") << QList<int>{22, 24};
    QTest::newRow("only blanks") << QByteArray("        ") << QList<int>{};
    QTest::newRow("mixed case") << QByteArray("0000aB0c") << QList<int>{3, 4, 9, 10, 12, 14, 16};
    QTest::newRow("one digit") << QByteArray("5") << QList<int>{1, 3};
}

void TestErrorCodeDecoder::decodes()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, setCells);

    const ErrorFlags flags = DecodeErrorCode(std::string_view(text.constData(), text.size()));

    QList<int> actual;
    for (int n = 1; n <= ERROR_CODE_BYTES_COUNT; ++n) {
        if (flags[n])
            actual << n;
    }
    QCOMPARE(actual, setCells);
}

void TestErrorCodeDecoder::rejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("pasted G") << QByteArray("0000G000") << QByteArray("\"$0000G000\" is an invalid integer");
    QTest::newRow("G among blanks") << QByteArray(" g      ")
                                    << QByteArray("\"$0g000000\" is an invalid integer");
    QTest::newRow("empty") << QByteArray("") << QByteArray("\"$\" is an invalid integer");
    QTest::newRow("nine digits overflow")
        << QByteArray("100000000") << QByteArray("\"$100000000\" is an invalid integer");
    QTest::newRow("nine digits, value fits")
        << QByteArray("000000001") << QByteArray("\"$000000001\" is an invalid integer");
    QTest::newRow("0x prefix") << QByteArray("0x1") << QByteArray("\"$0x1\" is an invalid integer");
    QTest::newRow("plus sign") << QByteArray("+1") << QByteArray("\"$+1\" is an invalid integer");
    QTest::newRow("minus sign") << QByteArray("-1") << QByteArray("\"$-1\" is an invalid integer");
    QTest::newRow("dollar sign") << QByteArray("$1") << QByteArray("\"$$1\" is an invalid integer");
    QTest::newRow("tab") << QByteArray("0000\t000") << QByteArray("\"$0000\t000\" is an invalid integer");
    QTest::newRow("NUL byte") << QByteArray("00\0"
                                            "00000",
        8)
                              << QByteArray("\"$00\0"
                                            "00000\" is an invalid integer",
                                     33);
    QTest::newRow("non-ASCII") << QByteArray("0000\xc3\xa9"
                                             "00")
                               << QByteArray("\"$0000\xc3\xa9"
                                             "00\" is an invalid integer");
}

void TestErrorCodeDecoder::rejects()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);

    try {
        (void)DecodeErrorCode(std::string_view(text.constData(), text.size()));
        QFAIL("no ConvertError thrown");
    } catch (const ConvertError &e) {
        const std::string &actual = e.message();
        QCOMPARE(QByteArray(actual.data(), qsizetype(actual.size())), message);
    }
}

QTEST_GUILESS_MAIN(TestErrorCodeDecoder)
#include "tst_error_code_decoder.moc"
