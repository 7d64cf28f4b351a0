// The design's boxes are sized for its own font. Whatever sans-serif font is
// installed (run once as the machine has it, once with DejaVu alone), every
// caption is shown whole and the code's digits are whole, crisp and apart.
#include "design_fonts.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsShownWhole_data();
    void captionsShownWhole();
    void codeDigitsWholeAndApart_data();
    void codeDigitsWholeAndApart();
};

void TestFonts::initTestCase()
{
    // As the program starts: the window's font is the application's.
    QApplication::setFont(DesignFonts::text(11));
    const QString config = qEnvironmentVariable("FONTCONFIG_FILE");
    qInfo() << "fontconfig:" << (config.isEmpty() ? QStringLiteral("the machine's") : config);
    if (!config.isEmpty())
        QVERIFY2(!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")),
            "the private configuration must hold DejaVu only");
}

void TestFonts::captionsShownWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("prompt") << "Label2";
    QTest::newRow("Error Code:") << "Label1";
    QTest::newRow("Error table") << "lblErrorTable";
}

void TestFonts::captionsShownWhole()
{
    QFETCH(QString, name);
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    const auto *label = window.decoder().findChild<QLabel *>(name);
    QVERIFY(label);
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
    QVERIFY2(textWidth <= label->contentsRect().width(),
        qPrintable(QStringLiteral("%1 px of text in %2 px (%3)")
                       .arg(textWidth)
                       .arg(label->contentsRect().width())
                       .arg(label->font().toString())));
}

void TestFonts::codeDigitsWholeAndApart_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("cursorAtEnd");
    for (const char *code : {"00000000", "8BDEF9AC", "00a0b0f1", "ffffffff", "11111111"}) {
        QTest::addRow("%s, cursor at the start", code) << code << false;
        QTest::addRow("%s, cursor at the end", code) << code << true;
    }
}

void TestFonts::codeDigitsWholeAndApart()
{
    QFETCH(QString, code);
    QFETCH(bool, cursorAtEnd);
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    CodeField &field = window.field();
    field.setCode(code);
    field.setCursorPosition(cursorAtEnd ? 8 : 0);
    field.clearFocus(); // the text stays scrolled for the cursor; its bar is not drawn
    const QImage image = field.grab().toImage();

    // Columns with anything but background inside the frame: eight runs, one
    // a digit, with clean background between neighbours and none cut by the frame.
    const int frame = 2;
    const QRgb background = field.palette().color(QPalette::Base).rgb();
    QList<std::pair<int, int>> runs;
    for (int x = frame; x < image.width() - frame; ++x) {
        bool drawn = false;
        for (int y = frame; y < image.height() - frame; ++y)
            drawn = drawn || (image.pixel(x, y) & RGB_MASK) != (background & RGB_MASK);
        if (drawn && !runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else if (drawn)
            runs << std::pair{x, x};
    }
    QCOMPARE(runs.size(), 8);
    QVERIFY2(runs.first().first > frame, "the first digit touches the frame");
    QVERIFY2(runs.last().second < image.width() - frame - 1, "the last digit touches the frame");
    // Whole digits are all about as wide; a cut one is not.
    const auto width = [](std::pair<int, int> run) { return run.second - run.first + 1; };
    const int widest = width(
        *std::max_element(runs.begin(), runs.end(), [&](auto a, auto b) { return width(a) < width(b); }));
    QVERIFY2(width(runs.first()) >= widest - 2 && width(runs.last()) >= widest - 2, "a digit is cut");
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
