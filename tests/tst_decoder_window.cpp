/*
 * Exercises the decoder window end to end, through WindowFixture or a DecoderWindow made directly.
 * It covers typing, pasting, clicking and keying the grid, copying reports, opening, dropping and
 * rereading texts files and tables, and how captions and the window are drawn. Helpers in the
 * unnamed namespaces turn action strings into key events, answer modal boxes and file dialogs by
 * polling from timers, write files as raw bytes, and find ink or paint events. Failure reports are
 * captured through FailureReport::setSink, which cleanup clears after each test. Changed locales,
 * palettes, observers and the settle starter are put back by scope guards.
 */
#include "accessible_events.h"
#include "artwork.h"
#include "cell_label.h"
#include "error_texts_file.h"
#include "failure_report.h"
#include "output_format.h"
#include "window_fixture.h"
#include "window_texts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds count CRLF-ended lines, "Text 1" up to "Text count"; numberedTexts(2) is "Text 1\r\nText
// 2\r\n", and a count of 0 gives no bytes.
QByteArray numberedTexts(int count)
{
    QByteArray bytes;
    for (int k = 1; k <= count; ++k)
        bytes += "Text " + QByteArray::number(k) + "\r\n";
    return bytes;
}

// As a keyboard types it; QTest::keyClicks takes ASCII only.
void typeText(QWidget &field, const QString &text)
{
    // ASCII goes through keyClick, which picks the key from the character. Anything else is sent
    // as a press and a release of Key_unknown carrying the character as its text, so the field
    // sees only what is typed.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(&field, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, &field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Editing commands in a key table are written in angle brackets; the rest is typed.
void perform(QWidget &field, const QStringList &actions)
{
    // Named editing commands with their key and modifiers; redo is reachable both as Ctrl+Shift+Z
    // and as Ctrl+Y, which rows test separately.
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> commands{
        {"<Home>", {Qt::Key_Home, Qt::NoModifier}},
        {"<End>", {Qt::Key_End, Qt::NoModifier}},
        {"<Left>", {Qt::Key_Left, Qt::NoModifier}},
        {"<Right>", {Qt::Key_Right, Qt::NoModifier}},
        {"<Delete>", {Qt::Key_Delete, Qt::NoModifier}},
        {"<Backspace>", {Qt::Key_Backspace, Qt::NoModifier}},
        {"<Shift+Right>", {Qt::Key_Right, Qt::ShiftModifier}},
        {"<SelectAll>", {Qt::Key_A, Qt::ControlModifier}},
        {"<Cut>", {Qt::Key_X, Qt::ControlModifier}},
        {"<Paste>", {Qt::Key_V, Qt::ControlModifier}},
        {"<Undo>", {Qt::Key_Z, Qt::ControlModifier}},
        {"<Redo>", {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}},
        {"<Ctrl+Y>", {Qt::Key_Y, Qt::ControlModifier}},
    };
    // Characters typed with a modifier held: "<Alt+g>", "<Meta+x>", "<Ctrl+Alt+@>".
    static const QHash<QString, Qt::KeyboardModifier> held{{"Alt", Qt::AltModifier},
        {"Meta", Qt::MetaModifier}, {"Ctrl", Qt::ControlModifier}, {"Shift", Qt::ShiftModifier},
        {"AltGr", Qt::GroupSwitchModifier}};
    // An exact command wins first. Otherwise, an action in angle brackets whose last '+' part is
    // one character is that character with the named modifiers held. "<Ctrl+Alt+@>" strips to
    // "Ctrl+Alt+@", splits into Ctrl, Alt and @, and clicks '@' with Ctrl and Alt held. A name
    // missing from held adds no modifier, and anything else, such as "12", is typed as text.
    for (const QString &action : actions) {
        const auto command = commands.constFind(action);
        const QStringList parts = action.mid(1, action.size() - 2).split(u'+');
        if (command != commands.constEnd()) {
            QTest::keyClick(&field, command->first, command->second);
        } else if (action.startsWith(u'<') && parts.size() > 1 && parts.last().size() == 1) {
            Qt::KeyboardModifiers modifiers;
            for (const QString &name : parts.first(parts.size() - 1))
                modifiers |= held.value(name);
            QTest::keyClick(&field, char(parts.last().front().unicode()), modifiers);
        } else {
            typeText(field, action);
        }
    }
}

// Declared ahead of its definition further down, because focusedCellShowsItsDetails uses it before
// then.
bool writeTexts(const QString &path, const QByteArray &bytes);

// Lists the set bits of a hexadecimal code in ascending order, the form the red-bit checks compare
// against: "00a00000" gives 21 and 23. Text that is not a number, such as a code holding a G,
// reads as 0 and gives no bits.
QList<int> bitsOf(const QString &code)
{
    const uint value = code.toUInt(nullptr, 16);
    QList<int> bits;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if ((value >> bit & 1U) != 0)
            bits << bit;
    }
    return bits;
}

// Answers the next modal box: records its text, then presses the button.
class ModalAnswer : public QObject {
public:
    // Polls every 10 ms for the active modal widget; a modal box runs its own event loop, so the
    // timer keeps firing while the box waits. The first message box found is recorded and answered
    // and the timer stops, so one ModalAnswer answers one box. The timer is a child of the answer
    // and ends with it.
    explicit ModalAnswer(QMessageBox::StandardButton button)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++boxes;
            text = box->text();
            informativeText = box->informativeText();
            buttons = box->standardButtons();
            timer->stop();
            box->button(button)->click();
        });
        timer->start(10);
    }
    int boxes = 0;
    QString text;
    QString informativeText;
    QMessageBox::StandardButtons buttons;
};

// Columns of ink in a picture of text on white.
std::pair<int, int> inkColumns(const QImage &image)
{
    // Scans every pixel for gray below 128. With no ink at all it returns the width and -1, so
    // left greater than right means nothing was drawn.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

} // namespace

// Qt Test runs the slots in declaration order. unhandledReportEndsOnlyOnAbort comes last, with its
// Abort row last among its rows, because once the program is told to end, every event loop started
// afterwards ends at once.
class TestDecoderWindow : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void startsWithLabelsAndClearCode_data();
    void startsWithLabelsAndClearCode();
    void applicationIconIsTheDrawnOne();
    void missingFileIsReportedOnce();
    void textsWrittenOnWindowsAreRead();
    void textsFromAFileNamedByTheUser();
    void speaksTheUsersLanguage_data();
    void speaksTheUsersLanguage();
    void keysDriveTheGrid_data();
    void keysDriveTheGrid();
    void pastesWholeCodes_data();
    void pastesWholeCodes();
    void undoBringsBackTheCodeBeforeAPaste();
    void allEightDigitsVisible_data();
    void allEightDigitsVisible();
    void pastedNonHexIsReportedAndGridKept();
    void copiesTheErrorReport_data();
    void copiesTheErrorReport();
    void copyConfirmsItself_data();
    void copyConfirmsItself();
    void ctrlCStillCopiesTheSelection();
    void labelsArePlainTextWithMnemonics();
    void labelRedrawsWhatItWouldDrawNow();
    void longWordKeepsItsStart_data();
    void longWordKeepsItsStart();
    void resizingMovesNothing();
    void panelPositionsCountFromItsCorner();
    void captionsReadOnEveryColourScheme_data();
    void captionsReadOnEveryColourScheme();
    void keystrokeRepaintsOnlyWhatChanged();
    // Last: its Abort row ends the application's event loops for good.
    void gridSetsBits_data();
    void gridSetsBits();
    void keyboardReachesEveryCell();
    void focusedCellShowsItsDetails_data();
    void focusedCellShowsItsDetails();
    void opensAnotherTextsFile();
    void dropOpensOneLocalFile();
    void followsEditsOfTheTextsFile_data();
    void followsEditsOfTheTextsFile();
    void tableShownWhereverANameIs_data();
    void tableShownWhereverANameIs();
    void followsAChangeToATablesRemedyAlone();
    void refusedTableAtStartUpIsReported();
    // Last: ending the program leaves Qt's event loops ended for what follows.
    void unhandledReportEndsOnlyOnAbort_data();
    void unhandledReportEndsOnlyOnAbort();
};

// A test may install a sink whose lambda refers to its own locals; clearing it here keeps a later
// report from calling into a finished test.
void TestDecoderWindow::cleanup()
{
    FailureReport::setSink({});
}

void TestDecoderWindow::startsWithLabelsAndClearCode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("labelled");

    // Exactly 32 lines label every bit, 10 lines label bits 0 to 9 and leave the rest empty, and
    // 40 lines still label only 32.
    QTest::newRow("32 lines") << numberedTexts(32) << 32;
    QTest::newRow("10 lines") << numberedTexts(10) << 10;
    QTest::newRow("40 lines") << numberedTexts(40) << 32;
}

void TestDecoderWindow::startsWithLabelsAndClearCode()
{
    QFETCH(QByteArray, file);
    QFETCH(int, labelled);

    QList<QString> reports;
    FailureReport::setSink([&reports](FailureReport::Kind, const QString &text) { reports << text; });
    const WindowFixture window(file);
    QVERIFY(window.started());

    // A file that loads gives no report at all.
    QCOMPARE(reports, QList<QString>{});
    // Bit k shows the file's line k+1, "Text k+1", while the file has one, and an empty caption
    // beyond.
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit)
        QCOMPARE(
            window.captionText(bit), bit < labelled ? QStringLiteral("Text %1").arg(bit + 1) : QString());
    QCOMPARE(window.field().displayText(), QStringLiteral("00000000"));
    QCOMPARE(redBits(window.decoder()), QList<int>{});
    // The user can type the code at once.
    QCOMPARE(window.decoder().focusWidget(), &window.field());
    QCOMPARE(window.field().cursorPosition(), 0);
}

void TestDecoderWindow::applicationIconIsTheDrawnOne()
{
    // Raw pixels read in their channels' order: the panel, the frame, a lit
    // and an unlit cell of the drawing.
    const QIcon icon = Artwork::applicationIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(128, 128)});
    // A single 128-pixel size is drawn, and it is that picture whose pixels are compared.
    const QImage image = icon.pixmap(QSize(128, 128)).toImage();
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(213, 216, 223));
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(40, 52, 72));
    QCOMPARE(QColor(image.pixel(28, 28)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(52, 28)), QColor(Qt::white));
}

void TestDecoderWindow::missingFileIsReportedOnce()
{
    // Created before the window, so its timer is already polling when the report's box opens while
    // the window starts; cleanup left no sink, so the report comes as that box.
    const ModalAnswer answer(QMessageBox::Ok);
    // std::nullopt gives the fixture no texts file, so the one the window looks for is missing.
    const WindowFixture window(std::nullopt);
    QVERIFY(window.started());

    QCOMPARE(answer.boxes, 1);
    QCOMPARE(answer.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    const QString path = window.errorTextsPath();
    // The path the window looked for appears in both lines of the message.
    QCOMPARE(answer.text,
        QStringLiteral(
            "Loading ErrorCodes from file \"%1\" failed!\nUnable to open file \"%1\" [EFOpenError]")
            .arg(path));
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit)
        QCOMPARE(window.captionText(bit), QString());
    QCOMPARE(window.field().displayText(), QStringLiteral("00000000"));
    QCOMPARE(redBits(window.decoder()), QList<int>{});
}

void TestDecoderWindow::textsFromAFileNamedByTheUser()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile texts(dir.filePath("mine.dat"));
    QVERIFY(texts.open(QIODevice::WriteOnly) && texts.write("Mine\n") == 5);
    texts.close();
    // The executable's path is only a name in the temporary folder, and nothing is written there,
    // so only the named file can supply texts.
    const std::string executable = QFile::encodeName(dir.filePath("qort5-decoder")).toStdString();

    // Read instead of the file beside the program, which is missing here.
    QList<QString> reports;
    FailureReport::setSink([&reports](FailureReport::Kind, const QString &text) { reports << text; });
    // Constructed directly, without the fixture, from the executable's path and the named file's
    // path, both as bytes in the file system's encoding.
    const DecoderWindow form(executable, QFile::encodeName(texts.fileName()).toStdString());
    QCOMPARE(reports, QList<QString>{});
    QCOMPARE(form.errorGrid().caption(0)->text(), QStringLiteral("Mine"));
    const auto headingToolTip = [](const DecoderWindow &window) {
        return window.errorGrid().findChild<QLabel *>(QStringLiteral("lblErrorTable"))->toolTip();
    };
    QCOMPARE(headingToolTip(form), texts.fileName());
    // Named from the working folder, the heading still gives the whole path.
    const QString workingFolder = QDir::currentPath();
    // Restores the working folder even when a check below fails and returns early; the explicit
    // setCurrent after the loop restores it on success.
    const auto restoreFolder = qScopeGuard([&workingFolder] { QDir::setCurrent(workingFolder); });
    QVERIFY(QDir::setCurrent(dir.path()));
    for (const char *relative : {"mine.dat", "./mine.dat"}) {
        const DecoderWindow named(executable, relative);
        QCOMPARE(named.errorGrid().caption(0)->text(), QStringLiteral("Mine"));
        // Both relative spellings must give the file's canonical absolute path as the heading's
        // tooltip.
        QCOMPARE(headingToolTip(named), QFileInfo(texts.fileName()).canonicalFilePath());
    }
    QVERIFY(QDir::setCurrent(workingFolder));

    // A file that cannot be read is the one the report names.
    const QString missing = dir.filePath("missing.dat");
    // Only this missing file produces a report, so the list holds exactly one entry, naming it.
    const DecoderWindow without(executable, QFile::encodeName(missing).toStdString());
    QCOMPARE(reports,
        QList<QString>{QStringLiteral(
            "Loading ErrorCodes from file \"%1\" failed!\nUnable to open file \"%1\" [EFOpenError]")
                           .arg(missing)});
}

void TestDecoderWindow::textsWrittenOnWindowsAreRead()
{
    // Line 1 is Windows-1252, line 2 UTF-8; each shows as written.
    const WindowFixture window(QByteArray("Surchauff\xe9 \x80 \x93x\x94\r\nCapteur \xc3\xa9\r\n"));
    QVERIFY(window.started());
    // The first line is not valid UTF-8 and must come out as the Windows-1252 characters compared
    // here. The valid UTF-8 second line is read as UTF-8, so the choice of encoding is made line
    // by line.
    QCOMPARE(window.captionText(0), QStringLiteral("Surchauff\u00e9 \u20ac \u201cx\u201d"));
    QCOMPARE(window.captionText(1), QStringLiteral("Capteur \u00e9"));
}

void TestDecoderWindow::speaksTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("words"); // prompt, caption, heading, field's name, menu entry, title

    // The design's English words, the prompt's spelling included, are expected for English, for C
    // and for a locale without a translation. de_CH has no translation of its own and gets German
    // through its language.
    const QStringList design{"Enter Error code that apears on QORT5 screen", "Error Code:", "Error table",
        "Error code", "Copy error report", "Error Decoder QORT5"};
    QTest::newRow("English: the design's") << "en_US" << design;
    QTest::newRow("C: the design's") << "C" << design;
    QTest::newRow("no translation: the design's") << "fr_FR" << design;
    QTest::newRow("German") << "de_DE"
                            << QStringList{"Fehlercode vom QORT5-Bildschirm eingeben",
                                   "Fehlercode:", "Fehlertabelle", "Fehlercode", "Fehlerbericht kopieren",
                                   "Fehlerdecoder QORT5"};
    QTest::newRow("Swiss German, from its language")
        << "de_CH"
        << QStringList{"Fehlercode vom QORT5-Bildschirm eingeben", "Fehlercode:", "Fehlertabelle",
               "Fehlercode", "Fehlerbericht kopieren", "Fehlerdecoder QORT5"};
}

void TestDecoderWindow::speaksTheUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, words);
    // Puts the default locale back to English even when a check fails early.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });

    // What the English window looks like, made and grabbed as the other is.
    QLocale::setDefault(QLocale(QLocale::English));
    // The English fixture lives in its own block, so it is gone before the second window is made;
    // both windows are grabbed the same way.
    QImage englishLook;
    {
        const WindowFixture english(QByteArray("Power low\nFan stall\n"));
        QVERIFY(english.started());
        englishLook = english.decoder().grab().toImage();
    }
    QLocale::setDefault(QLocale(locale));
    const WindowFixture window(QByteArray("Power low\nFan stall\n"));
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    // Looks labels up by their design names; a missing label gives an empty text and fails the
    // comparison rather than crashing.
    const auto text = [&decoder](const char *name) {
        const auto *label = decoder.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    };
    QCOMPARE(text("Label2"), words[0]);
    QCOMPARE(text("Label1"), words[1]);
    QCOMPARE(text("lblErrorTable"), words[2]);
    QCOMPARE(window.field().accessibleName(), words[3]);
    QStringList actions;
    for (const QAction *action : decoder.actions())
        actions << action->text();
    QVERIFY2(actions.contains(words[4]), qPrintable(actions.join(u',')));
    QCOMPARE(decoder.windowTitle(), words[5]);
    const QImage look = decoder.grab().toImage();
    // The texts are the device's, in any language.
    QCOMPARE(window.captionText(0), QStringLiteral("Power low"));
    // A copied report is the terminal's, for scripts.
    QTest::keyClicks(&window.field(), "00000001");
    QTest::keyClick(&window.field(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Bit 0 with the file's first line, in the terminal's format whatever the locale.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("00000001\n0 0x00000001 Power low\n"));
    // Without a translation, pixel for pixel the English window.
    QCOMPARE(look == englishLook, words[0] == QLatin1String("Enter Error code that apears on QORT5 screen"));
}

void TestDecoderWindow::keysDriveTheGrid_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("red");

    // Positions run left to right from the top digit: position 1 holds bits 28 to 31 and position
    // 8 bits 0 to 3. The field starts as eight zeros, and each typed character overwrites the
    // position at the cursor. So "8" alone gives "80000000", bit 31, and "00A" puts A, binary
    // 1010, in position 3, bits 21 and 23.
    QTest::newRow("1 in the rightmost position") << QStringList{"00000001"} << "00000001" << QList<int>{0};
    QTest::newRow("8 in the leftmost position") << QStringList{"8"} << "80000000" << QList<int>{31};
    QTest::newRow("A in the third position") << QStringList{"00A"} << "00A00000" << QList<int>{21, 23};
    QTest::newRow("mixed case stays as typed")
        << QStringList{"dEaDbEeF"} << "dEaDbEeF"
        << QList<int>{0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 18, 19, 21, 23, 25, 26, 27, 28, 30, 31};
    // "1g-1 1" fills six positions, and each character that is not a hexadecimal digit still takes
    // a position and enters 0. That gives "10010100", bits 28, 16 and 8; the last two positions
    // keep their zeros.
    QTest::newRow("g, minus and space enter 0")
        << QStringList{"1g-1 1"} << "10010100" << QList<int>{8, 16, 28};
    QTest::newRow("non-ASCII enters 0")
        << QStringList{QStringLiteral("1\u00e91")} << "10100000" << QList<int>{20, 28};
    // A character typed with Alt, Meta or AltGr held counts as typed: a digit or letter enters
    // itself, and any other character enters 0 and moves on.
    QTest::newRow("Alt+g enters 0") << QStringList{"1", "<Alt+g>", "1"} << "10100000" << QList<int>{20, 28};
    QTest::newRow("Alt+5 enters 5") << QStringList{"<Alt+5>"} << "50000000" << QList<int>{28, 30};
    QTest::newRow("Alt+Shift+A enters A") << QStringList{"<Alt+Shift+A>"} << "A0000000" << QList<int>{29, 31};
    QTest::newRow("Meta+x enters 0") << QStringList{"1", "<Meta+x>", "1"} << "10100000" << QList<int>{20, 28};
    QTest::newRow("AltGr @ (X11) enters 0")
        << QStringList{"1", "<AltGr+@>", "1"} << "10100000" << QList<int>{20, 28};
    QTest::newRow("AltGr @ (Windows: Ctrl+Alt) enters 0")
        << QStringList{"1", "<Ctrl+Alt+@>", "1"} << "10100000" << QList<int>{20, 28};
    // Ctrl+Shift with a letter types nothing and leaves the cursor, so the second 1 lands in
    // position 2.
    QTest::newRow("Ctrl+Shift+letter is a command, not text")
        << QStringList{"1", "<Ctrl+Shift+G>", "1"} << "11000000" << QList<int>{24, 28};
    // The ninth character is dropped, so each of the eight digits contributes bits.
    QTest::newRow("typing past the end does nothing") << QStringList{
        "123456789"} << "12345678" << QList<int>{3, 4, 5, 6, 9, 10, 12, 14, 18, 20, 21, 25, 28};
    // Delete, Backspace and cut put 0 in the positions they touch, without shifting the others.
    QTest::newRow("Delete blanks the position")
        << QStringList{"FFFFFFFF", "<Home>", "<Delete>"} << "0FFFFFFF"
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
               24, 25, 26, 27};
    QTest::newRow("Backspace blanks the position before")
        << QStringList{"FF", "<Backspace>"} << "F0000000" << QList<int>{28, 29, 30, 31};
    // "12", then Left back to position 2, "3" over the 2, End, Left to position 8, then F gives
    // "1300000F".
    QTest::newRow("cursor keys move") << QStringList{"12", "<Left>", "3", "<End>", "<Left>", "F"}
                                      << "1300000F" << QList<int>{0, 1, 2, 3, 24, 25, 28};
    // Typing over a selection turns the whole selection to zeros and puts the digit at its start.
    QTest::newRow("typing over a selection")
        << QStringList{"FFFFFFFF", "<SelectAll>", "5"} << "50000000" << QList<int>{28, 30};
    QTest::newRow("Ctrl+Shift+Z redoes")
        << QStringList{"12", "<Undo>", "<Redo>"} << "12000000" << QList<int>{25, 28};
    QTest::newRow("Ctrl+Y redoes as Ctrl+Shift+Z does")
        << QStringList{"12", "<Undo>", "<Ctrl+Y>"} << "12000000" << QList<int>{25, 28};
    QTest::newRow("cut blanks the selection")
        << QStringList{"FF", "<Home>", "<Shift+Right>", "<Cut>"} << "0F000000" << QList<int>{24, 25, 26, 27};
}

void TestDecoderWindow::keysDriveTheGrid()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, shown);
    QFETCH(QList<int>, red);

    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    perform(window.field(), actions);

    QCOMPARE(window.field().displayText(), shown);
    QCOMPARE(redBits(window.decoder()), red);
}

void TestDecoderWindow::pastesWholeCodes_data()
{
    QTest::addColumn<QString>("start"); // typed first
    QTest::addColumn<int>("caret");     // where a click put the cursor
    QTest::addColumn<int>("selected");  // characters selected from the caret on
    QTest::addColumn<QString>("how");   // Ctrl+V, Shift+Insert, menu, middle click, drop, accessible
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("gridCode"); // the code whose bits the grid shows
    QTest::addColumn<QString>("report");   // what the user is told, if anything

    const QString notPasted = QStringLiteral("\"%1\" was not pasted: %2");
    const QString blanksInside = QStringLiteral("a code has no blanks or line breaks inside.");
    const QString onlyLettersAndDigits = QStringLiteral("a code has only letters and digits.");
    // Each of the six ways of pasting must give the same result for a whole code, a short code and
    // a code with a blank inside.
    for (const char *how : {"Ctrl+V", "Shift+Insert", "menu", "middle click", "drop", "accessible"}) {
        // An eight-digit paste replaces the whole code wherever the caret is.
        QTest::addRow("whole code, caret in the middle, %s", how) << "12345678" << 4 << 0 << how << "DEADBEEF"
                                                                  << "DEADBEEF"
                                                                  << "DEADBEEF" << QString();
        // A shorter code is taken as a number and right-aligned with leading zeros: "dead" becomes
        // "0000dead".
        QTest::addRow("short code on an empty field, %s", how) << "" << 4 << 0 << how << "dead"
                                                               << "0000dead"
                                                               << "0000dead" << QString();
        QTest::addRow("blank inside refused, %s", how) << "12345678" << 4 << 0 << how << "1 2"
                                                       << "12345678"
                                                       << "12345678" << notPasted.arg("1 2", blanksInside);
    }
    // Over a selection, whole or partial, a short code still replaces the entire code as a number
    // rather than filling the selection.
    QTest::newRow("short code over a selection is a number") << "12345678" << 0 << 8 << "Ctrl+V"
                                                             << "AB"
                                                             << "000000AB"
                                                             << "000000AB" << QString();
    QTest::newRow("short code over part of the code") << "12345678" << 2 << 3 << "Ctrl+V"
                                                      << "AB"
                                                      << "000000AB"
                                                      << "000000AB" << QString();
    // Surrounding blanks, line ends, tabs and the no-break spaces of web pages are trimmed before
    // anything else, and case is kept.
    QTest::newRow("leading blank, as printf %8X writes") << "12345678" << 0 << 0 << "Ctrl+V"
                                                         << " 1234567"
                                                         << "01234567"
                                                         << "01234567" << QString();
    QTest::newRow("line ends and tabs around, case kept") << "" << 0 << 0 << "Ctrl+V"
                                                          << "\r\n  ab12\t\n"
                                                          << "0000ab12"
                                                          << "0000ab12" << QString();
    // A refused paste leaves field and grid as they were. Its echo shows a line feed as \x0a, as
    // the NUL row shows NUL as \x00.
    QTest::newRow("line end inside refused") << "12345678" << 0 << 0 << "Ctrl+V"
                                             << "AB\nCD"
                                             << "12345678"
                                             << "12345678" << notPasted.arg("AB\\x0aCD", blanksInside);
    // Length is judged after trimming. Twenty digits break the 8-digit rule, while nine letters
    // that are not all digits break the 8-character rule instead.
    QTest::newRow("twenty digits refused")
        << "12345678" << 0 << 0 << "Ctrl+V"
        << "12345678901234567890"
        << "12345678"
        << "12345678" << notPasted.arg("12345678901234567890", "a code has at most 8 digits.");
    QTest::newRow("nine letters are characters, not digits")
        << "12345678" << 0 << 0 << "Ctrl+V"
        << "GHIJKLMNO"
        << "12345678"
        << "12345678" << notPasted.arg("GHIJKLMNO", "a code has at most 8 characters.");
    // A text longer than 40 characters is echoed as its first 40 followed by three dots.
    QTest::newRow("a long text is echoed shortened")
        << "" << 0 << 0 << "Ctrl+V" << QString(50, u'A') << "00000000"
        << "00000000" << notPasted.arg(QString(40, u'A') + "...", "a code has at most 8 digits.");
    // Characters that are neither letters nor digits get the letters-and-digits refusal; letters
    // and digits outside ASCII, like é or fullwidth digits, get the hexadecimal refusal.
    QTest::newRow("punctuation refused") << "12345678" << 0 << 0 << "Ctrl+V"
                                         << "12-34"
                                         << "12345678"
                                         << "12345678" << notPasted.arg("12-34", onlyLettersAndDigits);
    const QString onlyHexDigits = QStringLiteral("a code has only the digits 0-9 and A-F.");
    QTest::newRow("non-ASCII letter refused")
        << "12345678" << 0 << 0 << "Ctrl+V" << QStringLiteral("1\u00e92") << "12345678"
        << "12345678" << notPasted.arg(QStringLiteral("1\u00e92"), onlyHexDigits);
    QTest::newRow("fullwidth digits refused")
        << "12345678" << 0 << 0 << "Ctrl+V" << QStringLiteral("\uff11\uff12") << "12345678"
        << "12345678" << notPasted.arg(QStringLiteral("\uff11\uff12"), onlyHexDigits);
    QTest::newRow("no-break spaces around, from a web page")
        << "" << 0 << 0 << "Ctrl+V" << QStringLiteral("\u00a000A0b0F1\u202f\u2007") << "00A0b0F1"
        << "00A0b0F1" << QString();
    // A leading 0x is dropped first, so 0x1F is then padded like any short code.
    QTest::newRow("0x in front") << "12345678" << 4 << 0 << "Ctrl+V"
                                 << "0x00A0B0F1"
                                 << "00A0B0F1"
                                 << "00A0B0F1" << QString();
    QTest::newRow("0x in front of a short code") << "12345678" << 4 << 0 << "Ctrl+V"
                                                 << "0x1F"
                                                 << "0000001F"
                                                 << "0000001F" << QString();
    QTest::newRow("NUL refused") << "" << 0 << 0 << "Ctrl+V" << QString(QChar(0)) + "1"
                                 << "00000000"
                                 << "00000000" << notPasted.arg("\\x001", onlyLettersAndDigits);
    // A single ASCII letter past F is not refused. It goes in at the cursor as typing would,
    // position 4 here, while the grid keeps the last decodable code and the invalid-integer report
    // follows.
    QTest::newRow("a letter past F goes in at the cursor, and is reported")
        << "12345678" << 3 << 0 << "Ctrl+V"
        << "G"
        << "123G5678"
        << "12345678"
        << "\"$123G5678\" is an invalid integer";
    // An empty clipboard, or one holding only blanks, changes nothing and reports nothing.
    QTest::newRow("nothing to paste") << "12345678" << 3 << 0 << "Ctrl+V"
                                      << ""
                                      << "12345678"
                                      << "12345678" << QString();
    QTest::newRow("only blanks") << "12345678" << 3 << 0 << "menu"
                                 << " \r\n"
                                 << "12345678"
                                 << "12345678" << QString();
}

void TestDecoderWindow::pastesWholeCodes()
{
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(int, selected);
    QFETCH(QString, how);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, gridCode);
    QFETCH(QString, report);

    QClipboard *clipboard = QApplication::clipboard();
    // Middle click pastes the primary selection, so only that row fills it instead of the
    // clipboard, and the row is skipped where there is none.
    const QClipboard::Mode mode = how == "middle click" ? QClipboard::Selection : QClipboard::Clipboard;
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        QSKIP("no primary selection on this platform");
    QStringList reports;
    QList<FailureReport::Kind> kinds;
    // Collects each report with its kind; the sink is cleared again at the end.
    FailureReport::setSink([&reports, &kinds](FailureReport::Kind kind, const QString &text) {
        reports << text;
        kinds << kind;
    });
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    CodeField &field = window.field();
    QTest::keyClicks(&field, start);
    // Caret and selection are set after typing, so each row starts from its own place.
    field.setCursorPosition(caret);
    if (selected > 0)
        field.setSelection(caret, selected);
    clipboard->setText(pasted, mode);
    QTRY_COMPARE(clipboard->text(mode), pasted); // X11 hands the selection over through the server

    if (how == "Ctrl+V") {
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    } else if (how == "Shift+Insert") {
        QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (how == "menu") {
        // Opens the field's context menu through its signal and finds the paste entry by its
        // object name. The menu is closed before the entry fires, as a click on it would leave it.
        emit field.customContextMenuRequested(QPoint(10, 10));
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        menu->close();
        paste->trigger();
    } else if (how == "middle click") {
        QTest::mouseClick(&field, Qt::MiddleButton, Qt::NoModifier, QPoint(field.width() / 2, 10));
    } else if (how == "drop") {
        // The enter event goes first so the field can accept the drag, then the drop itself, which
        // must be accepted.
        QMimeData data;
        data.setText(pasted);
        const QPoint middle(field.width() / 2, 10);
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&field, &enter);
        QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&field, &drop);
        QVERIFY(drop.isAccepted());
    } else {
        // Inserts through the accessibility interface at the caret, as assistive tools do.
        QAccessible::queryAccessibleInterface(&field)->editableTextInterface()->insertText(caret, pasted);
    }

    QCOMPARE(field.displayText(), shown);
    // QTRY_COMPARE waits for the report, which comes only after the paste has finished.
    QTRY_COMPARE(reports, report.isEmpty() ? QStringList() : QStringList{report});
    QCOMPARE(redBits(window.decoder()), bitsOf(gridCode));
    // Nothing more comes later: a report is queued as the paste ends, so all
    // are in once a call queued the same way after them has run.
    bool queuedAfter = false;
    QTimer::singleShot(0, qApp, [&queuedAfter] { queuedAfter = true; });
    QTRY_VERIFY(queuedAfter);
    QCOMPARE(reports.size(), report.isEmpty() ? 0 : 1);
    // A refused paste offers nothing but going on; an undecodable code is the
    // design's report of an unhandled failure.
    if (!report.isEmpty())
        QCOMPARE(kinds.front(),
            report.contains(QStringLiteral(" was not pasted: ")) ? FailureReport::Kind::Refused
                                                                 : FailureReport::Kind::Unhandled);
    // Cleared here as well as in cleanup, so no late report reaches the lists.
    FailureReport::setSink({});
}

void TestDecoderWindow::undoBringsBackTheCodeBeforeAPaste()
{
    // Undo after a paste must give back the whole earlier code, not only the digits the paste
    // touched, and the grid must follow.
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    CodeField &field = window.field();
    QTest::keyClicks(&field, "12345678");
    field.setCursorPosition(4);
    QApplication::clipboard()->setText(QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.displayText(), QStringLiteral("000000ab"));

    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.displayText(), QStringLiteral("12345678"));
    QCOMPARE(redBits(window.decoder()), bitsOf("12345678"));
}

void TestDecoderWindow::allEightDigitsVisible_data()
{
    QTest::addColumn<QString>("code");
    // Every digit, in both cases for letters, repeated eight times, so the widest glyph also has
    // to fill the field.
    for (const char *digit : {"0", "1", "8", "A", "B", "C", "D", "E", "F", "a", "b", "c", "d", "e", "f"})
        QTest::newRow(digit) << QString(8, QLatin1Char(*digit));
}

void TestDecoderWindow::allEightDigitsVisible()
{
    QFETCH(QString, code);
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    CodeField &field = window.field();
    QTest::keyClicks(&field, code);

    // Scrolled text would move the first position out of view when the cursor is at the end.
    const QRect atEnd = field.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    field.setCursorPosition(0);
    const QRect atStart = field.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const qreal textWidth = QFontMetricsF(field.font()).horizontalAdvance(code);
    QVERIFY2(std::abs(atEnd.x() - atStart.x() - textWidth) <= 1,
        qPrintable(QString::number(atEnd.x() - atStart.x())));
    QVERIFY(atStart.center().x() >= 0);
    QVERIFY(atEnd.center().x() < field.width());
}

void TestDecoderWindow::pastedNonHexIsReportedAndGridKept()
{
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    CodeField &field = window.field();
    // Eight Fs make all 32 bits red, the state the grid must keep through the undecodable paste.
    QTest::keyClicks(&field, "FFFFFFFF");
    const QList<int> allRed = redBits(window.decoder());
    QCOMPARE(allRed.size(), ERROR_FLAG_COUNT);

    QApplication::clipboard()->setText(QStringLiteral("0000G000"));
    // Set up before the paste; QTRY_COMPARE then waits for the box, which comes once the paste is
    // done.
    const ModalAnswer answer(QMessageBox::Ok);
    // An 8-character paste replaces the whole code even with a G inside: the field shows it, but
    // it cannot be decoded.
    perform(field, {"<Home>", "<Paste>"});
    QTRY_COMPARE(answer.boxes, 1);

    QCOMPARE(answer.text, QStringLiteral("\"$0000G000\" is an invalid integer"));
    QCOMPARE(answer.informativeText, QStringLiteral("Press OK to go on, or Abort to end the program."));
    // An unhandled failure offers going on or ending the program, and OK leaves the window open.
    QCOMPARE(answer.buttons, QMessageBox::Ok | QMessageBox::Abort);
    QVERIFY(window.decoder().isVisible());
    QCOMPARE(field.displayText(), QStringLiteral("0000G000"));
    QCOMPARE(redBits(window.decoder()), allRed);

    // A paste that is refused can only be taken note of.
    QApplication::clipboard()->setText(QStringLiteral("GHIJKLMNO"));
    // A refusal's box has OK alone.
    const ModalAnswer refusal(QMessageBox::Ok);
    perform(field, {"<Paste>"});
    QTRY_COMPARE(refusal.boxes, 1);
    QCOMPARE(refusal.text, QStringLiteral("\"GHIJKLMNO\" was not pasted: a code has at most 8 characters."));
    QCOMPARE(refusal.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(field.displayText(), QStringLiteral("0000G000"));

    // Typing a digit over the G makes the code valid again.
    perform(field, {"<Home>", "<Right>", "<Right>", "<Right>", "<Right>", "1"});
    // Position 5 holds bits 12 to 15, so a 1 there gives bit 12 alone.
    QCOMPARE(field.displayText(), QStringLiteral("00001000"));
    QCOMPARE(redBits(window.decoder()), QList<int>{12});
    QCOMPARE(answer.boxes, 1);
}

void TestDecoderWindow::copiesTheErrorReport_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("report");

    const QString twoActive = "00a00000\n21 0x00200000 Text 22\n23 0x00800000 Text 24\n";
    QTest::newRow("Ctrl+Shift+C") << "00a00000"
                                  << "shortcut" << twoActive;
    QTest::newRow("the field's menu") << "00a00000"
                                      << "field menu" << twoActive;
    QTest::newRow("the grid's menu") << "00a00000"
                                     << "grid menu" << twoActive;
    QTest::newRow("the field's menu by Shift+F10") << "00a00000"
                                                   << "field Shift+F10" << twoActive;
    QTest::newRow("the grid's menu by Shift+F10 on a cell") << "00a00000"
                                                            << "grid Shift+F10" << twoActive;
    // No red bit gives "No active errors"; an undecodable code gives the invalid-integer message
    // after the code's line.
    QTest::newRow("no active errors") << "00000000"
                                      << "shortcut"
                                      << "00000000\nNo active errors\n";
    QTest::newRow("undecodable") << "0000G000"
                                 << "shortcut"
                                 << "0000G000\n\"$0000G000\" is an invalid integer\n";
}

void TestDecoderWindow::copiesTheErrorReport()
{
    QFETCH(QString, code);
    QFETCH(QString, how);
    QFETCH(QString, report);

    int reports = 0;
    FailureReport::setSink([&reports](FailureReport::Kind, const QString &) { ++reports; });
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    QApplication::clipboard()->setText(code);
    // Select all and paste put the row's code in whole; Home then moves the caret so nothing stays
    // selected.
    perform(window.field(), {"<SelectAll>", "<Paste>", "<Home>"});
    // The report of an undecodable paste comes once the paste is done.
    QTRY_COMPARE(reports, code.contains(u'G') ? 1 : 0);
    // Emptied, so the clipboard can only hold the report if the copy below wrote it.
    QApplication::clipboard()->clear();

    if (how == "shortcut") {
        QTest::keyClick(&window.field(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        // A menu is opened through its signal, or by Shift+F10 on the field or on the cell that
        // Tab gives the focus to.
        QWidget *widget = how.startsWith("field") ? static_cast<QWidget *>(&window.field())
                                                  : static_cast<QWidget *>(&window.grid());
        if (how == "grid Shift+F10") {
            QTest::keyClick(&window.field(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        } else if (how == "field Shift+F10") {
            QTest::keyClick(&window.field(), Qt::Key_F10, Qt::ShiftModifier);
        } else {
            emit widget->customContextMenuRequested(QPoint(10, 10));
        }
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QStringList entries;
        QAction *copy = nullptr;
        // Gathers every entry's text for the failure message and keeps the one that copies the
        // report.
        for (QAction *action : menu->actions()) {
            entries << action->text();
            if (action->text() == QStringLiteral("Copy error report"))
                copy = action;
        }
        QVERIFY2(copy, qPrintable(entries.join(u'|')));
        // The field keeps its own editing entries.
        if (widget == &window.field())
            QVERIFY2(entries.size() > 2, qPrintable(entries.join(u'|')));
        menu->close();
        copy->trigger();
    }
    QCOMPARE(QApplication::clipboard()->text(), report);
}

void TestDecoderWindow::copyConfirmsItself_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("smallest");
    // The note's wording follows the locale; the German one is longer, which is what the
    // smallest-window row checks.
    QTest::newRow("English") << "en_US"
                             << "Error report copied" << false;
    QTest::newRow("German") << "de_DE"
                            << "Fehlerbericht kopiert" << false;
    // It once reached past the bottom of a window made as small as it goes.
    QTest::newRow("German, the window at its smallest") << "de_DE"
                                                        << "Fehlerbericht kopiert" << true;
}

void TestDecoderWindow::copyConfirmsItself()
{
    QFETCH(QString, locale);
    QFETCH(QString, confirmation);
    QFETCH(bool, smallest);
    const auto restore = qScopeGuard([] {
        QLocale::setDefault(QLocale(QLocale::English));
        AccessibleEvents::setObserver({});
    });
    QLocale::setDefault(QLocale(locale));
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    // Resizing to 1 by 1 must stop at the window's minimum size.
    if (smallest) {
        window.decoder().resize(1, 1);
        QTRY_COMPARE(window.decoder().size(), window.decoder().minimumSize());
    }
    QStringList spoken;
    // Records the names carried by accessible ObjectShow events, the way the confirmation is
    // announced.
    AccessibleEvents::setObserver([&spoken](QAccessibleEvent *event) {
        if (event->type() == QAccessible::ObjectShow)
            spoken << event->accessibleInterface()->text(QAccessible::Name);
    });
    // Below the grid, where the design has nothing (the field's caret blinks).
    const QRect belowGrid(0, window.grid().geometry().bottom() + 1, window.decoder().width(),
        window.decoder().height() - window.grid().geometry().bottom() - 1);
    const auto look = [&window, &belowGrid] { return window.decoder().grab(belowGrid).toImage(); };
    const QImage design = look();

    QTest::keyClick(&window.field(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("00000000\nNo active errors\n"));
    // Heard through the announcer that speaks the summary, and seen for a moment.
    QCOMPARE(spoken, QStringList{confirmation});
    const auto *note = window.decoder().findChild<QLabel *>(QStringLiteral("copiedNote"));
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), confirmation);
    // The note must change that strip while it shows, and leave it as before once hidden.
    QVERIFY(look() != design);
    // Whole, inside the window and clear of the grid.
    const auto inWindow = [&window](const QWidget *part) {
        return QRect(part->mapTo(&window.decoder(), QPoint(0, 0)), part->size());
    };
    QVERIFY2(window.decoder().rect().contains(inWindow(note)),
        qPrintable(QStringLiteral("note at %1,%2 %3x%4 in a %5x%6 window")
                       .arg(inWindow(note).x())
                       .arg(inWindow(note).y())
                       .arg(note->width())
                       .arg(note->height())
                       .arg(window.decoder().width())
                       .arg(window.decoder().height())));
    // At least its size hint in both directions, so it is not clipped.
    QVERIFY(note->width() >= note->sizeHint().width() && note->height() >= note->sizeHint().height());
    QVERIFY(!inWindow(note).intersects(inWindow(&window.grid())));
    // The note hides on its own within twice its stated time.
    QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 2 * DecoderWindow::COPIED_NOTE_MILLISECONDS);
    QCOMPARE(look(), design);
}

void TestDecoderWindow::ctrlCStillCopiesTheSelection()
{
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    QTest::keyClicks(&window.field(), "00a0");
    perform(window.field(), {"<Home>", "<Shift+Right>", "<Shift+Right>", "<Shift+Right>"});
    // Plain Ctrl+C copies the selected text, "00a", not the report, which takes Ctrl+Shift+C.
    QTest::keyClick(&window.field(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("00a"));
}

void TestDecoderWindow::labelsArePlainTextWithMnemonics()
{
    // Captions for bits 0 to 5: "x", "  x", "<b>x</b>", "a&&b", "a&b" and "ab".
    const WindowFixture window("x\n  x\n<b>x</b>\na&&b\na&b\nab\n");
    QVERIFY(window.started());
    // One grab of the whole window; each caption's picture is cut from it at the caption's place.
    const QImage image = window.decoder().grab().toImage();
    const auto picture = [&](int bit) {
        const QWidget *caption = window.grid().caption(bit);
        return image.copy(QRect(caption->mapTo(&window.decoder(), QPoint(0, 0)), caption->size()));
    };
    const auto ink = [&](int bit) { return inkColumns(picture(bit)); };
    const QFontMetrics metrics(window.decoder().font());
    // Width of the ink in pixels, both end columns included.
    const auto width = [](std::pair<int, int> columns) { return columns.second - columns.first + 1; };

    // Two leading spaces widen the centred text by two spaces: its ink moves right by one.
    const int spaceShift = ink(1).first - ink(0).first;
    QVERIFY2(std::abs(spaceShift - metrics.horizontalAdvance(QStringLiteral(" "))) <= 1,
        qPrintable(QString::number(spaceShift)));
    // HTML is shown as written, not interpreted.
    QVERIFY(std::abs(width(ink(2)) - metrics.horizontalAdvance(QStringLiteral("<b>x</b>"))) <= 2);
    // "&&" draws one '&'; a single '&' is hidden and underlines the next character.
    QVERIFY(std::abs(width(ink(3)) - metrics.horizontalAdvance(QStringLiteral("a&b"))) <= 2);
    // The underline may reach one pixel past the glyph; a drawn '&' would add a whole character.
    QVERIFY(std::abs(width(ink(4)) - width(ink(5))) <= 1);
    // Equal widths, but the hidden '&' underlines the b, so the two pictures still differ.
    QVERIFY(picture(4) != picture(5));
}

void TestDecoderWindow::labelRedrawsWhatItWouldDrawNow()
{
    // A plain widget with a filled background stands for a cell, with a CellLabel on it at a fixed
    // place.
    QWidget cell;
    cell.setAutoFillBackground(true);
    cell.resize(80, 50);
    auto *label = new CellLabel(&cell);
    label->setGeometry(5, 4, 64, 41);
    const auto setBackground = [&cell](const QColor &color) {
        QPalette palette = cell.palette();
        palette.setColor(QPalette::Window, color);
        cell.setPalette(palette);
    };
    // What the label shows, against the style drawing its text straight on the cell.
    const auto matchesDirectDrawing = [&] {
        // The expected picture fills the cell's background and has the style draw the label's text
        // in the label's rectangle with the flags listed. The grab must match it exactly.
        QImage expected(cell.size(), QImage::Format_RGB32);
        expected.fill(cell.palette().color(QPalette::Window));
        QPainter painter(&expected);
        painter.setFont(label->font());
        painter.setClipRect(label->geometry());
        label->style()->drawItemText(&painter, label->geometry(),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, label->palette(), true,
            label->text(), QPalette::WindowText);
        painter.end();
        return cell.grab().toImage().convertToFormat(QImage::Format_RGB32) == expected;
    };

    // Each change, of background, text, font and size, is checked at once, so a label that kept an
    // earlier drawing fails the next comparison.
    setBackground(Qt::white);
    label->setText(QStringLiteral("Example: power &low"));
    QVERIFY(matchesDirectDrawing());
    setBackground(Qt::red);
    QVERIFY(matchesDirectDrawing());
    label->setText(QStringLiteral("Other words, longer than one line"));
    QVERIFY(matchesDirectDrawing());
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QVERIFY(matchesDirectDrawing());
    label->resize(56, 41);
    QVERIFY(matchesDirectDrawing());
}

void TestDecoderWindow::longWordKeepsItsStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how"); // "as it is", "shrunk or cut at its end", "cut at its end"
    // The three outcomes: shown unchanged; shown whole in a smaller or narrower font, or cut with
    // an ellipsis; or necessarily cut.
    QTest::newRow("a design's caption") << "Example: over-temp"
                                        << "as it is";
    QTest::newRow("a German device text") << "Kommunikationsverlust"
                                          << "shrunk or cut at its end";
    QTest::newRow("after a short word") << "Fehler: Kommunikationsverlust"
                                        << "shrunk or cut at its end";
    QTest::newRow("with a mnemonic") << "&Kommunikationsverlust"
                                     << "shrunk or cut at its end";
    QTest::newRow("too long for any readable size")
        << QStringLiteral("Donaudampfschifffahrtsgesellschaftskapit\u00e4n") << "cut at its end";
}

void TestDecoderWindow::longWordKeepsItsStart()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    const WindowFixture window(text.toUtf8() + '\n');
    QVERIFY(window.started());
    const CellLabel *caption = window.grid().caption(0);
    QCOMPARE(caption->text(), text);
    // The whole text stays in the tooltip, and so in the details.
    const QString toolTip = window.grid().cell(0)->toolTip().remove(QChar(0x200B)); // its break opportunities
    // The tooltip holds the text without its '&' marks once the zero-width spaces are taken out.
    QVERIFY2(toolTip.contains(QString(text).remove(u'&')), qPrintable(toolTip));

    // shownText and shownFont are what the caption actually draws, which may differ from its text
    // and font.
    const QString shown = caption->shownText();
    const QFontMetrics metrics(caption->shownFont());
    // As drawn: "&&" is one '&', a single '&' marks the next character.
    const QString drawn = QString(shown).replace(QRegularExpression("&(.)"), "\\1");
    // Every word as drawn must fit the caption's width in the drawn font.
    for (const QString &word : drawn.split(u' '))
        QVERIFY2(metrics.horizontalAdvance(word) <= caption->width(), qPrintable(word));
    // A cut text ends in the ellipsis character U+2026.
    const bool cut = shown.endsWith(QChar(0x2026));
    if (how == "as it is") {
        QCOMPARE(shown, text);
        QCOMPARE(caption->shownFont(), caption->font());
    } else if (cut) {
        // Its start, as far as it fits.
        QVERIFY2(QString(text).remove(u'&').startsWith(drawn.chopped(1)), qPrintable(shown));
        // At least seven characters, ellipsis included, must remain, so a cut caption still shows
        // a readable start.
        QVERIFY(shown.size() > 6);
    } else {
        // Not cut means shown whole in a smaller or narrower font than the caption's own; the row
        // that expects a cut fails here.
        QVERIFY2(how != "cut at its end", qPrintable(shown));
        QCOMPARE(shown, text);
        QVERIFY(caption->shownFont().pixelSize() < caption->font().pixelSize()
            || caption->shownFont().stretch() < caption->font().stretch());
    }

    // Drawn, its ink never reaches past both sides of the box.
    const QImage image = window.decoder().grab().toImage();
    const auto [left, right] =
        inkColumns(image.copy(QRect(caption->mapTo(&window.decoder(), QPoint(0, 0)), caption->size())));
    // Ink was drawn, and it does not touch both the first and the last column.
    QVERIFY(left <= right);
    QVERIFY2(
        left > 0 || right < caption->width() - 1, qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
}

void TestDecoderWindow::resizingMovesNothing()
{
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    // The window as first shown; after growing to 600 by 800, its top-left part must be unchanged.
    const QImage before = window.decoder().grab().toImage();
    window.decoder().resize(600, 800);
    QTRY_COMPARE(window.decoder().size(), QSize(600, 800));
    const QImage after = window.decoder().grab().toImage();
    QCOMPARE(after.copy(before.rect()), before);
    // Made as small as it goes, it still shows the field, the whole grid and
    // the line for a note under it, with the design's margin (it once shrank to 1x1).
    window.decoder().resize(1, 1);
    // 8 + 337 + 8 is 353 wide and 64 + 447 + 4 + 14 + 8 is 537 high. Shrinking to 1 by 1 must stop
    // there, and the picture must be the top-left corner of the first grab.
    const QSize smallest(8 + 337 + 8, 64 + 447 + 4 + 14 + 8);
    QTRY_COMPARE(window.decoder().size(), smallest);
    QCOMPARE(window.decoder().grab().toImage(), before.copy(QRect(QPoint(0, 0), smallest)));
}

void TestDecoderWindow::panelPositionsCountFromItsCorner()
{
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    const QImage image = window.decoder().grab().toImage();
    // Alpha is masked off, so only the colour channels are compared.
    const auto rgb = [&image](int x, int y) { return image.pixel(x, y) & RGB_MASK; };
    const QRgb black = qRgb(0, 0, 0) & RGB_MASK;
    const QRgb panel = qRgb(213, 216, 223) & RGB_MASK;
    // Cell 1's outline starts at the panel's 8,64 plus 24,36.
    QCOMPARE(rgb(32, 100), black);
    // One pixel left of the outline and one above it are panel; a pixel inside, near the cell's
    // bottom, has the unlit cell colour.
    QCOMPARE(rgb(31, 110), panel);
    QCOMPARE(rgb(40, 99), panel);
    QCOMPARE(rgb(33, 146), CELL_OFF_COLOR & RGB_MASK);
    // Cell 32's outline ends 72 x 3 and 48 x 7 further, one cell's size on.
    QCOMPARE(rgb(32 + 216 + 72, 100 + 336 + 48), black);
    QCOMPARE(rgb(32 + 216 + 73, 100 + 336 + 48), panel);
    // The heading's box starts at 32,80 too.
    const QWidget *heading = window.decoder().findChild<QWidget *>(QStringLiteral("lblErrorTable"));
    QCOMPARE(QRect(heading->mapTo(&window.decoder(), QPoint(0, 0)), heading->size()), QRect(32, 80, 61, 14));
}

void TestDecoderWindow::captionsReadOnEveryColourScheme_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("dark (KDE Breeze Dark)") << QColor(32, 35, 38) << QColor(252, 252, 252);
    QTest::newRow("high contrast, white on black") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("high contrast, yellow on black") << QColor(Qt::black) << QColor(Qt::yellow);
}

void TestDecoderWindow::captionsReadOnEveryColourScheme()
{
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    const QPalette original = QApplication::palette();
    // QPalette's constructor takes window text, button, light, dark, mid, text, bright text, base
    // and window in that order. So the window gets the background and its text the scheme's
    // colour; button text is set as well.
    QPalette scheme(text, background, background.lighter(), background.darker(), background, text, text,
        background, background);
    scheme.setColor(QPalette::ButtonText, text);
    QApplication::setPalette(scheme);
    const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });

    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    // Bits 16 to 31 red and 0 to 15 white, so captions are checked on both cell colours.
    QTest::keyClicks(&window.field(), "FFFF0000");
    const QImage image = window.decoder().grab().toImage();

    // The captions' ink is dark on every white and every red cell.
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        const QWidget *caption = window.grid().caption(bit);
        const QImage box =
            image.copy(QRect(caption->mapTo(&window.decoder(), QPoint(0, 0)), caption->size()));
        int darkest = 255;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                darkest = std::min(darkest, qGray(box.pixel(x, y)));
        // A gray below 60 somewhere in each caption's box means dark ink was drawn there.
        QVERIFY2(darkest < 60, qPrintable(QStringLiteral("bit %1: darkest ink %2").arg(bit).arg(darkest)));
    }
    // What lies on the window itself follows the scheme; the heading stays red.
    const auto textColour = [&window](const char *name) {
        return window.decoder()
            .findChild<QWidget *>(QLatin1String(name))
            ->palette()
            .color(QPalette::WindowText);
    };
    QCOMPARE(textColour("Label2"), text);
    QCOMPARE(textColour("Label1"), text);
    // The heading's red is kept whatever the scheme.
    QCOMPARE(textColour("lblErrorTable"), QColor(Qt::red));
}

namespace {

// Names the widgets that receive a paint event.
class PaintRecorder : public QObject {
public:
    // Filters every widget below window that exists now, and window itself; widgets made later go
    // unrecorded.
    explicit PaintRecorder(QWidget &window)
    {
        for (QWidget *widget : window.findChildren<QWidget *>())
            widget->installEventFilter(this);
        window.installEventFilter(this);
    }
    QSet<QString> painted;

protected:
    // Records the painted object's name and returns false, so the paint still happens.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.insert(object->objectName());
        return false;
    }
};

} // namespace

void TestDecoderWindow::keystrokeRepaintsOnlyWhatChanged()
{
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    QTest::keyClicks(&window.field(), "0F");
    QTest::keyClick(&window.field(), Qt::Key_Home);
    // Lets the paints from setting up finish before the recorder starts.
    QCoreApplication::processEvents();

    PaintRecorder recorder(window.decoder());
    // Position 1 goes from 0 to f, so only the four cells of bits 28 to 31 change.
    QTest::keyClick(&window.field(), 'f'); // "fF000000": bits 28 to 31 turn red
    // Waits for the first paint, then processes events once more so the rest of the same update is
    // recorded.
    QTRY_VERIFY(!recorder.painted.isEmpty());
    QCoreApplication::processEvents();

    // By their design names, as automation sees them.
    QSet<QString> expected{QStringLiteral("MaskEdit1")};
    // Cell numbers count from 1, so bits 28 to 31 are cells 29 to 32. Each of those cells and its
    // caption repaint, and nothing else does but the field.
    for (int cellNumber = 29; cellNumber <= 32; ++cellNumber)
        expected << QStringLiteral("shpRealTimeError%1").arg(cellNumber)
                 << QStringLiteral("lblRealTimeError%1").arg(cellNumber);
    QCOMPARE(recorder.painted, expected);
}

void TestDecoderWindow::unhandledReportEndsOnlyOnAbort_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("loopExit");
    // The box's buttons as shown, without their mnemonics, and its second line.
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("informative");

    // Button texts are compared sorted and without mnemonics, so these lists are written in sorted
    // order.
    const QStringList english{"Abort", "OK"};
    const QString press = QStringLiteral("Press OK to go on, or Abort to end the program.");
    // Qt's German names Abort "Abbrechen", which German dialogs use for Cancel.
    const QStringList german{"OK", "Programm beenden"};
    const QString germanPress = QStringLiteral(
        "Mit \u201eOK\u201c geht es weiter, \u201eProgramm beenden\u201c beendet das Programm.");
    // Esc and closing the box both go on, so the loop ends with the 0 of the queued exit.
    QTest::newRow("Esc goes on") << "Esc"
                                 << "en" << 0 << english << press;
    QTest::newRow("closing the box goes on") << "close"
                                             << "en" << 0 << english << press;
    QTest::newRow("German: the ending button says so, Esc goes on") << "Esc"
                                                                    << "de_DE" << 0 << german << germanPress;
    // Last, and once: after the program is told to end, every event loop
    // started ends at once.
    QTest::newRow("Abort ends the program") << "Abort"
                                            << "en" << EXIT_FAILURE << english << press;
}

void TestDecoderWindow::unhandledReportEndsOnlyOnAbort()
{
    QFETCH(QString, answer);
    QFETCH(QString, locale);
    QFETCH(int, loopExit);
    QFETCH(QStringList, buttons);
    QFETCH(QString, informative);
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
    QLocale::setDefault(QLocale(locale));
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());

    // Stands for the application's event loop: ending the program ends it with 1.
    QEventLoop loop;
    // Polls for the report's box, records its buttons and second line, answers it, then queues an
    // exit with 0.
    QTimer poll;
    QStringList shown;
    QString shownInformative;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        for (const QAbstractButton *button : box->buttons())
            shown << button->text().remove(u'&');
        // Sorted, so the comparison does not depend on the order in which the platform lays out
        // buttons.
        shown.sort();
        shownInformative = box->informativeText();
        if (answer == "Esc")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer == "close")
            box->close(); // as the window manager's close button does
        else
            box->button(QMessageBox::Abort)->click();
        // Had the answer ended the program, the loop would have ended with
        // its status before it reached this.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.exit(0); }, Qt::QueuedConnection);
    });
    poll.start(10);
    // The G makes the pasted code undecodable, which raises the unhandled-failure box the poll
    // answers; with no sink set, it comes as a box.
    QApplication::clipboard()->setText(QStringLiteral("0000G000"));
    perform(window.field(), {"<Home>", "<Paste>"});
    // Runs until the queued exit, or until Abort ends the program, in which case the loop returns
    // EXIT_FAILURE.
    QCOMPARE(loop.exec(), loopExit);
    QCOMPARE(shown, buttons);
    QCOMPARE(shownInformative, informative);
    QVERIFY(window.decoder().isVisible());
}

void TestDecoderWindow::gridSetsBits_data()
{
    QTest::addColumn<QString>("start"); // typed, or pasted when it holds a G
    QTest::addColumn<QStringList>(
        "actions"); // "click N", "double click N", "caption N", "<Tab>", "<Space>", ...
    QTest::addColumn<QString>("shown");

    // A click toggles its cell's bit in the code.
    QTest::newRow("click sets a bit") << "00000000" << QStringList{"click 0"} << "00000001";
    QTest::newRow("click clears it again") << "00000001" << QStringList{"click 0"} << "00000000";
    QTest::newRow("the top bit") << "00000000" << QStringList{"click 31"} << "80000000";
    QTest::newRow("a click on a caption") << "00000000" << QStringList{"caption 5"} << "00000020";
    // After Tab focuses bit 0, its details sit below it, over bit 4's cell; a click at that cell's
    // middle must still toggle bit 4.
    QTest::newRow("a click on the cell below the focused one, under its details")
        << "00000000" << QStringList{"<Tab>", "click 4"} << "00000010";
    QTest::newRow("a click on the focused cell")
        << "00000000" << QStringList{"<Tab>", "click 0"} << "00000001";
    // A double click counts as two clicks, so the bit ends as it started.
    QTest::newRow("a double click is two toggles")
        << "00000000" << QStringList{"double click 3"} << "00000000";
    // Only the changed digit is rewritten: 1 becomes 0, and the other digits keep their case.
    QTest::newRow("other digits keep their case") << "00a0b0F1" << QStringList{"click 0"} << "00a0b0F0";
    // Bit 3 turns 1 into 9, then bit 2 turns 9 into d, in lower case like the a already in the
    // code.
    QTest::newRow("a new letter in the code's lower case")
        << "00a00001" << QStringList{"click 3", "click 2"} << "00a0000d";
    // b without bit 0 is a; bit 6, in the second-to-last position, turns a, 1010, into e, 1110.
    QTest::newRow("lower case letters stay lower")
        << "000000ab" << QStringList{"click 0", "click 6"} << "000000ea";
    QTest::newRow("upper case letters stay upper") << "000000AB" << QStringList{"click 0"} << "000000AA";
    // B with bit 2 added is F, written in upper case.
    QTest::newRow("mixed case: upper") << "000000aB" << QStringList{"click 2"} << "000000aF";
    QTest::newRow("Ctrl+Z takes a toggle back")
        << "00000010" << QStringList{"click 0", "<Undo>"} << "00000010";
    // The pasted G leaves the grid at 00000000, so bit 8's click works on that code and the field
    // shows 00000100.
    QTest::newRow("from an undecodable code, the grid's code") << "G" << QStringList{"click 8"} << "00000100";
    QTest::newRow("Space on the cell Tab enters")
        << "00000000" << QStringList{"<Tab>", "<Space>"} << "00000001";
    QTest::newRow("End, then Space") << "00000000" << QStringList{"<Tab>", "<End>", "<Space>"} << "80000000";
    // From bit 0: Right to 1, Down to 5 and then 9, Left to 8; rows hold four bits, and Down adds
    // four.
    QTest::newRow("arrows along rows and columns")
        << "00000000" << QStringList{"<Tab>", "<Right>", "<Down>", "<Down>", "<Left>", "<Space>"}
        << "00000100";
    // Left and Up from bit 0 stay there.
    QTest::newRow("arrows stop at the edges")
        << "00000000" << QStringList{"<Tab>", "<Left>", "<Up>", "<Space>"} << "00000001";
    // End goes to bit 31 and Home back to bit 0.
    QTest::newRow("Home after End") << "00000000" << QStringList{"<Tab>", "<End>", "<Home>", "<Space>"}
                                    << "00000001";
}

void TestDecoderWindow::gridSetsBits()
{
    QFETCH(QString, start);
    QFETCH(QStringList, actions);
    QFETCH(QString, shown);

    // Swallows reports, such as the one the G row's paste raises, so no box waits for an answer.
    FailureReport::setSink([](FailureReport::Kind, const QString &) {});
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    CodeField &field = window.field();
    // The undecodable start is pasted at Home, since a typed G would enter 0 instead.
    if (start.contains(u'G')) {
        // The grid keeps the last code it could decode: 00000000.
        QApplication::clipboard()->setText(start);
        perform(field, {"<Home>", "<Paste>"});
    } else {
        QTest::keyClicks(&field, start);
    }
    for (const QString &action : actions) {
        const QStringList words = action.split(u' ');
        // The bit is the action's last word; for a key name it reads as 0 and only fixes a point
        // that is not clicked.
        const int bit = words.last().toInt();
        // The focus before the action: keys go to it, and a click must leave it unchanged.
        QWidget *focused = QApplication::focusWidget();
        // Where a user clicks: the middle of the cell, taken by whatever lies there.
        const QPoint middle = window.grid().cell(bit)->mapToGlobal(window.grid().cell(bit)->rect().center());
        // widgetAt gives whatever lies at the cell's middle, so a widget covering the cell gets
        // the click as a user's would.
        QWidget *atMiddle = QApplication::widgetAt(middle);
        if (action.startsWith("click")) {
            QVERIFY(atMiddle);
            QTest::mouseClick(atMiddle, Qt::LeftButton, {}, atMiddle->mapFromGlobal(middle));
        } else if (action.startsWith("double click")) {
            QVERIFY(atMiddle);
            QTest::mouseDClick(atMiddle, Qt::LeftButton, {}, atMiddle->mapFromGlobal(middle));
        } else if (action.startsWith("caption")) {
            // Where the caption lies: the cell under it takes the click.
            QWidget *caption = window.grid().caption(bit);
            // The caption's centre, in the grid's coordinates, must belong to the cell, which then
            // takes the click there.
            QWidget *under = window.grid().childAt(caption->geometry().center());
            QCOMPARE(under, window.grid().cell(bit));
            QTest::mouseClick(
                under, Qt::LeftButton, {}, under->mapFrom(&window.grid(), caption->geometry().center()));
        } else if (action == "<Undo>") {
            QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        } else {
            static const QHash<QString, Qt::Key> keys{{"<Tab>", Qt::Key_Tab}, {"<Space>", Qt::Key_Space},
                {"<Home>", Qt::Key_Home}, {"<End>", Qt::Key_End}, {"<Left>", Qt::Key_Left},
                {"<Right>", Qt::Key_Right}, {"<Up>", Qt::Key_Up}, {"<Down>", Qt::Key_Down}};
            // Fails with the action's name when a key is missing from the table.
            QVERIFY2(keys.contains(action), qPrintable(action));
            QVERIFY(focused);
            QTest::keyClick(focused, keys.value(action));
        }
        // A click leaves the focus where it was: typing goes on in the field.
        if (action.contains("click") || action.startsWith("caption"))
            QCOMPARE(QApplication::focusWidget(), focused);
    }

    // The field, the red bits and the window's report must all show the same code after the
    // actions.
    QCOMPARE(field.displayText(), shown);
    QCOMPARE(redBits(window.decoder()), bitsOf(shown));
    QCOMPARE(QString::fromStdString(window.decoder().report().code), shown);
    FailureReport::setSink({});
}

void TestDecoderWindow::keyboardReachesEveryCell()
{
    const WindowFixture window(numberedTexts(32));
    QVERIFY(window.started());
    CodeField &field = window.field();
    ErrorGrid &grid = window.grid();
    // Waits until the field has the focus the window gives it at start.
    QTRY_COMPARE(QApplication::focusWidget(), &field);
    // The window with no cell focused, to compare against once the focus is back in the field.
    const QImage unfocused = window.decoder().grab().toImage();

    // Tab enters the grid at bit 0, Shift+Tab goes back to the field.
    QTest::keyClick(&field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), grid.cell(0));
    QTest::keyClick(grid.cell(0), Qt::Key_Right);
    // Right moves from bit 0 to bit 1, and Down from bit 1 to bit 5.
    QTest::keyClick(grid.cell(1), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), grid.cell(5));
    QTest::keyClick(grid.cell(5), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), &field);
    // Leaving the grid takes the focus frame away entirely.
    QCOMPARE(window.decoder().grab().toImage(), unfocused);
    // Back in at the cell last focused.
    QTest::keyClick(&field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), grid.cell(5));
    // The focused cell is framed, its colours kept.
    const QImage framed = window.decoder().grab().toImage();
    QVERIFY(framed != unfocused);
    // redBits finds no red in the framed picture, so the frame keeps the cells' colours.
    QCOMPARE(redBits(framed), QList<int>{});

    // A hexadecimal digit goes to the field, and is typed there.
    field.setCursorPosition(7);
    QTest::keyClick(grid.cell(5), Qt::Key_A, Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), &field);
    QCOMPARE(field.displayText(), QStringLiteral("0000000a"));
    // Any other key in the grid types nothing.
    QTest::keyClick(&field, Qt::Key_Tab);
    // X is not a hexadecimal digit: nothing is typed, and the cell keeps the focus.
    QTest::keyClick(grid.cell(5), Qt::Key_X);
    QCOMPARE(field.displayText(), QStringLiteral("0000000a"));
    QCOMPARE(QApplication::focusWidget(), grid.cell(5));
    // With the caret past the last position, where typing does nothing, the
    // digit goes on the last one instead of being lost.
    QCOMPARE(field.cursorPosition(), 8);
    // With the caret at 8, B replaces the last position, turning 0000000a into 0000000b, and the
    // focus goes to the field.
    QTest::keyClick(grid.cell(5), Qt::Key_B);
    QCOMPARE(field.displayText(), QStringLiteral("0000000b"));
    QCOMPARE(QApplication::focusWidget(), &field);
}

void TestDecoderWindow::focusedCellShowsItsDetails_data()
{
    QTest::addColumn<QString>("change");
    // Each row changes something after the details show, then checks that they show again in the
    // right place.
    QTest::newRow("the focus moves on") << "Right";
    QTest::newRow("the window moves") << "move";
    QTest::newRow("the window is maximised") << "maximise";
    QTest::newRow("the texts file is saved with new texts") << "save";
}

void TestDecoderWindow::focusedCellShowsItsDetails()
{
    QFETCH(QString, change);
    // A caption far wider than the window, with no blank to wrap at; and
    // one of words near the line cap, whose details wrap to many lines.
    QByteArray words;
    // Words "w0 w1 ..." until the line reaches 1000 bytes; it becomes bit 1's text, after a bit-0
    // text of 300 x's with no blank.
    for (int word = 0; words.size() < 1000; ++word)
        words += "w" + QByteArray::number(word) + ' ';
    QByteArray texts = numberedTexts(32);
    // Both lines go first, so bits 0 and 1 get them, and the numbered texts fill bits 2 to 31.
    texts.prepend(QByteArray(300, 'x') + "\n" + words + "\n");
    const WindowFixture window(texts);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    QTest::keyClick(&window.field(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.grid().cell(0));

    // What the mouse would show on hover: the whole text, bit and mask,
    // wrapped; shown until the focus moves on.
    auto *details = decoder.findChild<QLabel *>(QStringLiteral("cellDetails"));
    QVERIFY(details && details->isVisible());
    QVERIFY(details->text().contains(QStringLiteral("Bit 0, 0x00000001")));
    // More than three lines high shows that the long text wrapped.
    QVERIFY(details->height() > details->fontMetrics().height() * 3); // the long text wrapped

    int bit = 0;
    if (change == "Right") {
        QTest::keyClick(window.grid().cell(0), Qt::Key_Right);
        bit = 1;
    } else if (change == "move") {
        const QPoint to = decoder.pos() + QPoint(40, 30);
        decoder.move(to);
        QTRY_COMPARE(decoder.pos(), to);
    } else if (change == "maximise") {
        decoder.showMaximized();
        QTRY_VERIFY(decoder.width() > 368 && decoder.height() > 554);
    } else {
        // The new text holds angle brackets, which the details, being rich text, must show
        // escaped.
        QVERIFY(writeTexts(window.errorTextsPath(), "Saved <text>\n"));
        // The watcher is given up to 3 seconds to reread the file.
        QTRY_COMPARE_WITH_TIMEOUT(window.captionText(0), QStringLiteral("Saved <text>"), 3000);
    }

    // The texts in use, right below the cell, wholly inside the window
    // wherever it is and whatever its size.
    const ErrorCell *cell = window.grid().cell(bit);
    QCOMPARE(QApplication::focusWidget(), cell);
    QVERIFY(details->isVisible());
    QCOMPARE(details->text(), cell->toolTip());
    // 1 << bit is a single hexadecimal digit for bits 0 to 3, so seven zeros before it make the
    // mask; bits 0 and 1 are the only ones reached here.
    QVERIFY(details->text().contains(QStringLiteral("Bit %1, 0x0000000%2").arg(bit).arg(1 << bit)));
    // Tall enough for all of it, its last line with the bit and mask included.
    QVERIFY2(details->height() >= details->heightForWidth(details->width()),
        qPrintable(
            QStringLiteral("%1 < %2").arg(details->height()).arg(details->heightForWidth(details->width()))));
    if (change == "save")
        QVERIFY2(details->text().contains(QStringLiteral("Saved &lt;text&gt;")), qPrintable(details->text()));
    // The gap from the cell's bottom edge to the details' top, in global coordinates, must be 0 to
    // 4 pixels.
    const int below =
        details->mapToGlobal(QPoint(0, 0)).y() - cell->mapToGlobal(QPoint(0, cell->height())).y();
    QVERIFY2(below >= 0 && below <= 4, qPrintable(QString::number(below)));
    const QRect inWindow(details->mapTo(&decoder, QPoint(0, 0)), details->size());
    QVERIFY2(decoder.rect().contains(inWindow),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(inWindow.x())
                       .arg(inWindow.y())
                       .arg(inWindow.width())
                       .arg(inWindow.height())));

    // Shift+Tab back to the field hides the details.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), &window.field());
    QVERIFY(!details->isVisible());
}

namespace {

// Chooses file in the next file dialog, once it is open, as a user types
// its name there.
void chooseInNextFileDialog(const QString &file, QString *folder = nullptr)
{
    // Polls every 20 ms from a timer owned by the application, so it outlives the caller. When a
    // modal file dialog with a line edit named fileNameEdit is up, it optionally records the
    // dialog's folder, types the name and accepts. It then deletes the timer, so one call answers
    // one dialog.
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, file, folder] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return;
        if (folder)
            *folder = dialog->directory().absolutePath();
        name->setText(file);
        QMetaObject::invokeMethod(dialog, &QDialog::accept);
        timer->deleteLater();
    });
    timer->start(20);
}

bool writeTexts(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Creates or truncates the file; true only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Bytes, as the file system takes them: some names here are not UTF-8.
bool writeBytes(const std::string &path, const std::string &bytes, int flags = O_TRUNC)
{
    // O_CREAT is always added and flags defaults to O_TRUNC; the permission bits apply only when
    // the file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
    if (fd < 0)
        return false;
    // Close runs even after a short write, and true needs both the full write and the close.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

std::string line(const QString &text)
{
    // An empty text gives an empty file rather than a lone line break, which the emptying rows
    // rely on.
    return text.isEmpty() ? std::string() : text.toStdString() + '\n';
}

} // namespace

void TestDecoderWindow::opensAnotherTextsFile()
{
    QStringList reports;
    FailureReport::setSink([&reports](FailureReport::Kind, const QString &text) { reports << text; });
    // Starts from a texts file of one line, so bit 1 has no text until another file is read.
    const WindowFixture window(QByteArray("Beside one\n"));
    QVERIFY(window.started());
    QCOMPARE(window.decoder().windowTitle(), QStringLiteral("Error Decoder QORT5"));
    QTemporaryDir other;
    const QString chosen = other.filePath("variant.dat");
    QVERIFY(writeTexts(chosen, "Variant one\nVariant two\n"));
    // Code 3 makes bits 0 and 1 red, to show that the code survives reading another file.
    QTest::keyClicks(&window.field(), "00000003");

    // "Open error texts..." (Ctrl+O) in the grid's menu opens a dialog in the
    // folder of the file in use; the file chosen there is read.
    const auto openFromMenu = [&window] {
        // Opens the grid's menu through its signal and finds the entry by its text. It checks the
        // entry carries the standard Open shortcut, then closes the menu and triggers it.
        emit window.grid().customContextMenuRequested(QPoint(10, 10));
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *open = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Open error texts..."))
                open = action;
        }
        QVERIFY(open);
        QCOMPARE(open->shortcut(), QKeySequence(QKeySequence::Open));
        menu->close();
        open->trigger();
    };
    QString dialogFolder;
    // Set up before the menu, so the poll is running when the dialog opens; it records the folder
    // the dialog starts in.
    chooseInNextFileDialog(chosen, &dialogFolder);
    openFromMenu();
    QCOMPARE(dialogFolder, QFileInfo(window.errorTextsPath()).absolutePath());
    QCOMPARE(window.captionText(1), QStringLiteral("Variant two"));
    // The title gains the chosen file's name, and the heading's tooltip its path.
    QCOMPARE(window.decoder().windowTitle(), QStringLiteral("Error Decoder QORT5 - variant.dat"));
    QCOMPARE(window.grid().findChild<QLabel *>("lblErrorTable")->toolTip(), chosen);
    // The code stays, and what is said of it follows the texts.
    QCOMPARE(window.field().displayText(), QStringLiteral("00000003"));
    QCOMPARE(redBits(window.decoder()), (QList<int>{0, 1}));
    QCOMPARE(window.grid().cell(1)->accessibleName(), QStringLiteral("Variant two"));
    // plainOutput's report of the current code uses the new texts.
    QCOMPARE(QString::fromStdString(plainOutput().report(window.decoder().report())),
        QStringLiteral("00000003\n0 0x00000001 Variant one\n1 0x00000002 Variant two\n"));

    // A file that cannot be read is reported, and the texts in use stay.
    const QString pipe = other.filePath("pipe.dat");
    // A named pipe in the chosen folder, which the window must report as not read.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    chooseInNextFileDialog(pipe);
    openFromMenu();
    // One report for the pipe, and the texts from variant.dat stay.
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.last().startsWith(QStringLiteral("Loading ErrorCodes from file")),
        qPrintable(reports.last()));
    QCOMPARE(window.captionText(1), QStringLiteral("Variant two"));

    // An error table is opened the same way; a bad one is refused whole, with its line.
    const QString table = other.filePath("device.CSV");
    // A semicolon table with a header, bit 1 written as 0x2, and a quoted remedy spanning two
    // lines.
    QVERIFY(writeTexts(table, "bit;text;remedy\n0x2;Table &two;\"Clean.\nRestart.\"\n"));
    chooseInNextFileDialog(table);
    openFromMenu();
    // A table's '&' is a character: the label shows "Table &two".
    QCOMPARE(window.captionText(1), QStringLiteral("Table &&two"));
    // A table replaces the texts whole: bit 0, named by the earlier file, is now empty.
    QCOMPARE(window.captionText(0), QString());
    QCOMPARE(window.decoder().windowTitle(), QStringLiteral("Error Decoder QORT5 - device.CSV"));
    const QString badTable = other.filePath("bad.tsv");
    // A tab-separated table whose third line gives bit 32; it is refused whole, so device.CSV's
    // captions remain.
    QVERIFY(writeTexts(badTable, "bit\ttext\n1\tone\n32\tbeyond\n"));
    chooseInNextFileDialog(badTable);
    openFromMenu();
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.last(),
        QStringLiteral("Loading ErrorCodes from file \"%1\" failed!\nline 3: the bit is outside 0 to 31")
            .arg(badTable));
    // A table's '&' is a character: the label shows "Table &two".
    QCOMPARE(window.captionText(1), QStringLiteral("Table &&two"));
    FailureReport::setSink({});
}

void TestDecoderWindow::dropOpensOneLocalFile()
{
    const WindowFixture window(QByteArray("Beside one\n"));
    QVERIFY(window.started());
    QTemporaryDir other;
    const QString dropped = other.filePath("dropped.dat");
    QVERIFY(writeTexts(dropped, "Dropped one\n"));
    // Sends the drag enter and returns false if it is refused, since no drop follows then;
    // otherwise returns whether the drop was accepted.
    const auto drop = [&window](QWidget *onto, QMimeData *data) {
        const QPoint at = onto->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(onto, &dropEvent);
        return dropEvent.isAccepted();
    };

    // Text, or two files, are refused with the usual cursor: nothing is read.
    QMimeData text;
    text.setText(dropped);
    QVERIFY(!drop(&window.grid(), &text));
    QMimeData two;
    // Two URLs, even of the same file, are refused just as plain text is.
    two.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(dropped)});
    QVERIFY(!drop(&window.grid(), &two));
    QCOMPARE(window.captionText(0), QStringLiteral("Beside one"));

    // One local file, on the grid or the field alike.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(dropped)});
    QVERIFY(drop(&window.field(), &file));
    QCOMPARE(window.captionText(0), QStringLiteral("Dropped one"));
    // Dropping a file leaves the code as it was.
    QCOMPARE(window.field().displayText(), QStringLiteral("00000000"));
    QCOMPARE(window.decoder().windowTitle(), QStringLiteral("Error Decoder QORT5 - dropped.dat"));

    // A name that is not UTF-8 is opened as the bytes it is.
    const std::string latin1 = QFile::encodeName(other.path()).toStdString() + "/caf\xe9.dat";
    QVERIFY(writeBytes(latin1, "Latin one\n"));
    // Qt's own removal passes over names that are not UTF-8.
    const auto removeLatin1 = qScopeGuard([&latin1] { ::unlink(latin1.c_str()); });
    QMimeData latin1File;
    // The URL carries the raw bytes percent-encoded, with '/' left as it is, so the name reaches
    // the window byte for byte.
    latin1File.setUrls(
        {QUrl::fromEncoded("file://" + QByteArray::fromStdString(latin1).toPercentEncoding("/"))});
    QVERIFY(drop(&window.grid(), &latin1File));
    QCOMPARE(window.captionText(0), QStringLiteral("Latin one"));
}

void TestDecoderWindow::followsEditsOfTheTextsFile_data()
{
    // Where the window reads its texts: "beside" the program; "beside, a link"
    // into another folder (ETC), as the package installs it; or a path named by
    // the user. Each file starts as "First", ETC/t2.dat as "Second".
    QTest::addColumn<QString>("texts");
    // Each step, as a shell or an editor would do it, with the caption of
    // bit 0 it must give within a second and keep. "path" is the path the
    // window was given; other names are in ETC ("latin1" is "caf\xe9.dat").
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("reports");
    // saved in place overwrites the file; saved by renaming writes path.new and renames it over
    // the file.
    QTest::newRow("saved in place") << "beside" << QStringList{"write path Edited"} << QStringList{"Edited"}
                                    << 0;
    QTest::newRow("saved by renaming a new file over it")
        << "beside" << QStringList{"rename path Edited"} << QStringList{"Edited"} << 0;
    // Deleting keeps the texts in use; writing the file again brings in its new text.
    QTest::newRow("deleted: the texts stay")
        << "beside" << QStringList{"delete path"} << QStringList{"First"} << 0;
    QTest::newRow("deleted, then back")
        << "beside" << QStringList{"delete path", "write path Edited"} << QStringList{"First", "Edited"} << 0;
    // Deleted, replaced by a folder, then given a folder inside: the file cannot be read, and
    // across these steps only one report is made.
    QTest::newRow("unreadable: reported once, the texts stay")
        << "beside" << QStringList{"delete path", "mkdir path", "mkdir path/inside"}
        << QStringList{"First", "First", "First"} << 1;
    // A hard link is another name for the same file, so writing through it changes the texts.
    QTest::newRow("saved through another of its names (a hard link)")
        << "beside" << QStringList{"hardlink other.dat", "write other.dat Edited"}
        << QStringList{"First", "Edited"} << 0;
    QTest::newRow("emptied: an empty file that stays empty is used")
        << "beside" << QStringList{"write path"} << QStringList{""} << 0;
    // half truncates, writes three bytes and holds the file open, expecting the window to wait.
    // emptied writes an empty file, expects the same wait, then writes the text.
    QTest::newRow("half written, held open: the texts in use stay until it is whole")
        << "beside" << QStringList{"half path Half done"} << QStringList{"Half done"} << 0;
    QTest::newRow("emptied, then written: never the empty file between")
        << "beside" << QStringList{"emptied path Edited"} << QStringList{"Edited"} << 0;
    // Once the link points at t2.dat, writes to t1.dat no longer count.
    QTest::newRow("a link retargeted: the new target is followed, the old one not")
        << "beside, a link" << QStringList{"link path ETC/t2.dat", "write t2.dat Edited", "write t1.dat Old"}
        << QStringList{"Second", "Edited", "Edited"} << 0;
    QTest::newRow("a link replaced by a file, and back")
        << "beside, a link"
        << QStringList{"delete path", "write path Replaced", "write path Edited", "link path ETC/t1.dat",
               "rename t1.dat Back"}
        << QStringList{"First", "Replaced", "Edited", "First", "Back"} << 0;
    QTest::newRow("a link's target deleted, restored, saved by rename in its folder")
        << "beside, a link" << QStringList{"delete t1.dat", "write t1.dat Restored", "rename t1.dat Renamed"}
        << QStringList{"First", "Restored", "Renamed"} << 0;
    QTest::newRow("a link named by the user, relative, retargeted")
        << "named link.dat" << QStringList{"link path t2.dat", "write t2.dat Edited"}
        << QStringList{"Second", "Edited"} << 0;
    // As release layouts do: ln -sfn r2 current, with --texts current/f.dat.
    QTest::newRow("a folder link on the path retargeted: the new folder is followed, the old one not")
        << "named current/f.dat"
        << QStringList{"link current r2", "write r2/f.dat Edited", "write r1/f.dat Old"}
        << QStringList{"Second", "Edited", "Edited"} << 0;
    // A folder on the path moved away and back, or removed and made again, is followed again once
    // the file is back.
    QTest::newRow("a folder on the path renamed away and back")
        << "named D/f.dat" << QStringList{"move D D.x", "move D.x D", "write D/f.dat Edited"}
        << QStringList{"First", "First", "Edited"} << 0;
    QTest::newRow("a folder on the path removed and made again")
        << "named D/f.dat" << QStringList{"rmtree D", "mkdir D", "write D/f.dat Edited"}
        << QStringList{"First", "First", "Edited"} << 0;
    QTest::newRow("a name that is not UTF-8")
        << "named latin1" << QStringList{"write path Edited", "rename path Renamed"}
        << QStringList{"Edited", "Renamed"} << 0;
}

void TestDecoderWindow::followsEditsOfTheTextsFile()
{
    QFETCH(QString, texts);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, captions);
    QFETCH(int, reports);

    // One folder stands for the program's, another for ETC, holding t1.dat and t2.dat.
    QTemporaryDir program;
    QTemporaryDir etc;
    QVERIFY(program.isValid() && etc.isValid());
    const std::string etcPath = QFile::encodeName(etc.path()).toStdString();
    // Maps names in ETC to byte paths; "latin1" stands for the one name that is not UTF-8.
    const auto inEtc = [&etcPath](const QString &name) {
        return etcPath + '/' + (name == "latin1" ? std::string("caf\xe9.dat") : name.toStdString());
    };
    QVERIFY(writeBytes(inEtc("t1.dat"), "First\n") && writeBytes(inEtc("t2.dat"), "Second\n"));
    // Qt's own removal passes over names that are not UTF-8.
    const auto removeLatin1 = qScopeGuard([&inEtc] { ::unlink(inEtc("latin1").c_str()); });
    std::optional<std::string> named;
    // By default the texts are beside the program under Qort5_Error.dat. named holds a path only
    // for the named rows, so the other rows make the window look beside the program.
    std::string path = QFile::encodeName(program.filePath("Qort5_Error.dat")).toStdString();
    if (texts == "beside") {
        QVERIFY(writeBytes(path, "First\n"));
    } else if (texts == "beside, a link") {
        // An absolute link beside the program pointing at t1.dat.
        QVERIFY(::symlink(inEtc("t1.dat").c_str(), path.c_str()) == 0);
    } else if (texts == "named link.dat") {
        named = path = inEtc("link.dat");
        // A relative link in ETC, resolved against ETC.
        QVERIFY(::symlink("t1.dat", path.c_str()) == 0);
    } else {
        const QString name = texts.section(' ', 1);
        if (name.startsWith("current/")) {
            // A folder link: current is r1, beside r2.
            QVERIFY(QDir(etc.path()).mkdir("r1") && QDir(etc.path()).mkdir("r2"));
            QVERIFY(writeBytes(inEtc("r2/f.dat"), "Second\n"));
            QVERIFY(::symlink("r1", inEtc("current").c_str()) == 0);
            QVERIFY(writeBytes(inEtc("r1/f.dat"), "First\n"));
        } else if (name.contains('/')) {
            // The first folder on the path, such as D, is made before the file is written into it.
            QVERIFY(QDir(etc.path()).mkdir(name.section('/', 0, 0)));
        }
        named = path = inEtc(name);
        // For current/f.dat this writes through the link, into r1/f.dat again.
        QVERIFY(writeBytes(path, "First\n"));
    }

    QStringList told;
    FailureReport::setSink([&told](FailureReport::Kind, const QString &text) { told << text; });
    const auto resetSink = qScopeGuard([] { FailureReport::setSink({}); });
    // The wait for quiet after a change, ended by hand: a change the window
    // has seen shows as a wait started.
    struct Wait {
        // length is how long the window asked to wait, and whenOver what it runs once the wait is
        // over.
        std::chrono::milliseconds length;
        std::function<void()> whenOver;
    };
    std::optional<Wait> wait;
    // Replaces the window's timer with a record of the wait it asks for, so the test decides when
    // the quiet ends.
    ErrorTextsFile::setSettleStarter(
        [&wait](std::chrono::milliseconds length, std::function<void()> whenOver) {
            wait = Wait{length, std::move(whenOver)};
        });
    const auto restoreWait = qScopeGuard([] { ErrorTextsFile::setSettleStarter({}); });
    // Takes the pending wait, leaving none, and runs its end.
    const auto endWait = [&wait] { std::exchange(wait, std::nullopt)->whenOver(); };
    // Ends each wait as if the file had been left alone, until none starts
    // again; the changes a step made are queued by the time it is done.
    const auto settle = [&wait, &endWait] {
        QCoreApplication::processEvents();
        while (wait) {
            endWait();
            QCoreApplication::processEvents();
        }
    };
    // Seen, then held back for a writer that may not be done.
    const auto heldForAWriter = [&wait, &endWait] {
        // Waits for the change to be seen and ends the ordinary SETTLE waits. It returns true only
        // if the window then asks for the further wait of WRITER minus SETTLE.
        if (!QTest::qWaitFor([&wait] { return wait.has_value(); }))
            return false;
        while (wait && wait->length == ErrorTextsFile::SETTLE) {
            endWait();
            QCoreApplication::processEvents();
        }
        return wait && wait->length == ErrorTextsFile::WRITER - ErrorTextsFile::SETTLE;
    };
    // Made directly; named is empty for the beside rows.
    const DecoderWindow form(QFile::encodeName(program.filePath("qort5-decoder")).toStdString(), named);
    const auto caption = [&form] { return form.errorGrid().caption(0)->text(); };
    QCOMPARE(caption(), QStringLiteral("First"));
    // Steps begin only once the file is watched, or a change could go unseen.
    QTRY_VERIFY(form.findChild<ErrorTextsFile *>()->isWatching());

    for (int step = 0; step < steps.size(); ++step) {
        const QStringList words = steps[step].split(' ');
        const QString verb = words[0];
        // A second word starting "path" means the window's path plus any suffix, so "path/inside"
        // gives path with "/inside" added; any other word is a name in ETC.
        const std::string file =
            words[1].startsWith("path") ? path + words[1].mid(4).toStdString() : inEtc(words[1]);
        const QString text = words.mid(2).join(' ');
        // The caption before the step, which the held-back steps must keep while the window waits.
        const QString before = caption();
        if (verb == "write") {
            QVERIFY(writeBytes(file, line(text)));
        } else if (verb == "rename") {
            // Written beside the file and renamed over it, as editors save.
            QVERIFY(writeBytes(file + ".new", line(text)));
            QVERIFY(std::rename((file + ".new").c_str(), file.c_str()) == 0);
        } else if (verb == "delete") {
            QVERIFY(::unlink(file.c_str()) == 0);
        } else if (verb == "move") {
            QVERIFY(std::rename(file.c_str(), inEtc(text).c_str()) == 0);
        } else if (verb == "rmtree") {
            QVERIFY(QDir(QFile::decodeName(QByteArray::fromStdString(file))).removeRecursively());
        } else if (verb == "mkdir") {
            QVERIFY(::mkdir(file.c_str(), 0755) == 0);
        } else if (verb == "link") {
            // As ln -sfn does: a new link renamed over the old one.
            const QString target = QString(text).replace("ETC", etc.path());
            // ETC in a target becomes the ETC folder's path; other targets stay relative to the
            // link.
            QVERIFY(::symlink(QFile::encodeName(target).constData(), (file + ".new").c_str()) == 0);
            QVERIFY(std::rename((file + ".new").c_str(), file.c_str()) == 0);
        } else if (verb == "hardlink") {
            // path is the window's file, and file the new name in ETC.
            QVERIFY(::link(path.c_str(), file.c_str()) == 0);
        } else if (verb == "half") {
            const std::string whole = line(text);
            const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
            QVERIFY(fd >= 0);
            // Closes the half-written file when this branch ends, after the rest is written, so
            // the window reads it whole.
            const auto closeFile = qScopeGuard([fd] { ::close(fd); });
            QVERIFY(::write(fd, whole.data(), 3) == 3);
            QVERIFY(heldForAWriter());
            QCOMPARE(caption(), before);
            QVERIFY(::write(fd, whole.data() + 3, whole.size() - 3) == ssize_t(whole.size() - 3));
        } else if (verb == "emptied") {
            QVERIFY(writeBytes(file, {}));
            // Not used while it may be a save's first half.
            QVERIFY(heldForAWriter());
            QCOMPARE(caption(), before);
            QVERIFY(writeBytes(file, line(text)));
        } else {
            QFAIL(qPrintable("unknown step " + verb));
        }
        // The comma operator settles the waits on each retry before the caption is read.
        QTRY_COMPARE((settle(), caption()), captions[step]);
        // And it stays once every change is read.
        settle();
        QCOMPARE(caption(), captions[step]);
    }
    // The reports over all steps must match the row's count.
    QCOMPARE(told.size(), reports);
}

namespace {

// As a spreadsheet saves it: semicolons, CRLF, a remedy over two lines, a
// text typed over two (Alt+Enter), and a column that is not read.
const QByteArray PUMP_TABLE =
    "Bit;Text;Severity;Cause;Remedy;Page\r\n"
    "0x00000020;\"Pump\r\n&dry\";fault;Inlet valve closed;\"Open the valve.\r\nRestart the pump.\"\r\n"
    "6;Fan;;;Clean the filter\r\n";

} // namespace

void TestDecoderWindow::tableShownWhereverANameIs_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("details");   // of bit 5, as plain text
    QTest::addColumn<QString>("undefined"); // of bit 7, as plain text
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("unused"); // where the file is named
    // Bit 5's details give the text, the bit and mask, then severity, cause and remedy, the
    // remedy's second line included. Bit 7 has no text, and the summary names each red bit.
    QTest::newRow("English") << "en_US"
                             << "Pump &dry\nBit 5, 0x00000020\nSeverity: fault\nCause: Inlet valve closed\n"
                                "Remedy: Open the valve.\nRestart the pump."
                             << "No text\nBit 7, 0x00000080"
                             << "3 active: Pump &dry; Fan; bit 7: no text"
                             << "Column \"Page\" is not used; the columns are bit, text, severity, cause, remedy";
    QTest::newRow("German")
        << "de_DE"
        << "Pump &dry\nBit 5, 0x00000020\nSchweregrad: fault\nUrsache: Inlet valve closed\n"
           "Abhilfe: Open the valve.\nRestart the pump."
        << "Kein Text\nBit 7, 0x00000080"
        << "3 aktiv: Pump &dry; Fan; Bit 7: kein Text"
        << "Spalte „Page“ wird nicht gelesen; die Spalten sind bit, text, severity, cause, remedy";
}

void TestDecoderWindow::tableShownWhereverANameIs()
{
    QFETCH(QString, locale);
    QFETCH(QString, details);
    QFETCH(QString, undefined);
    QFETCH(QString, summary);
    QFETCH(QString, unused);
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
    QLocale::setDefault(QLocale(locale));
    // A table named pump.csv, with PUMP_TABLE as its content.
    const WindowFixture window(QStringLiteral("pump.csv"), PUMP_TABLE);
    QVERIFY(window.started());
    QCOMPARE(window.decoder().windowTitle().section(u' ', -1), QStringLiteral("pump.csv"));
    // The heading's tooltip is the path, then a line naming the column that is not read.
    QCOMPARE(window.grid().findChild<QLabel *>("lblErrorTable")->toolTip(), window.errorTextsPath() + '\n' + unused);
    // 0xe0 sets bits 5, 6 and 7.
    QTest::keyClicks(&window.field(), "000000e0");
    QCOMPARE(redBits(window.decoder()), (QList<int>{5, 6, 7}));
    // The caption is the design's: the text alone, on one line; a table's
    // '&' is a character, which the label takes doubled.
    QCOMPARE(window.captionText(5), QStringLiteral("Pump &&dry"));
    QCOMPARE(window.captionText(7), QString());

    // Tab into the grid, then to the red cell of bit 5.
    QTest::keyClick(&window.field(), Qt::Key_Tab);
    // Tab enters at bit 0, Down goes to 4 and Right to 5.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    const ErrorCell *cell = window.grid().cell(5);
    QCOMPARE(QApplication::focusWidget(), cell);
    const auto *shown = window.decoder().findChild<QLabel *>(QStringLiteral("cellDetails"));
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->text(), cell->toolTip());
    // Turns the details' HTML into plain text for the comparison.
    const auto plain = [](const QString &html) {
        QTextDocument document;
        document.setHtml(html);
        return document.toPlainText();
    };
    QCOMPARE(plain(shown->text()), details);
    // The accessible description is the details without their first line, the text.
    QCOMPARE(cell->accessibleDescription(), details.section(u'\n', 1));
    QCOMPARE(plain(window.grid().cell(7)->toolTip()), undefined);
    // Wrapped to the window, a line per part.
    QVERIFY(shown->height() > shown->fontMetrics().height() * 5);

    // The copied report is the terminal's, in any language.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Fields are indented two spaces and a remedy's continuation line four; a red bit with no
    // definition reads "(no text)".
    QCOMPARE(QApplication::clipboard()->text(),
        QStringLiteral("000000e0\n5 0x00000020 Pump &dry\n  severity: fault\n  cause: Inlet valve closed\n"
                       "  remedy: Open the valve.\n    Restart the pump.\n6 0x00000040 Fan\n"
                       "  remedy: Clean the filter\n7 0x00000080 (no text)\n"));
    QCOMPARE(WindowTexts::spokenSummary(window.decoder().report()), summary);
}

void TestDecoderWindow::followsAChangeToATablesRemedyAlone()
{
    const WindowFixture window(QStringLiteral("pump.csv"), PUMP_TABLE);
    QVERIFY(window.started());
    // Waits for the watcher before the file is changed.
    QTRY_VERIFY(window.decoder().findChild<ErrorTextsFile *>()->isWatching());
    QTest::keyClicks(&window.field(), "00000040");
    QTest::keyClick(&window.field(), Qt::Key_Tab);
    // Tab, Down, Right and Right pass through bits 0, 4 and 5 to 6.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), window.grid().cell(6));

    QByteArray saved = PUMP_TABLE;
    // Only bit 6's remedy changes; its caption, Fan, stays the same.
    saved.replace("Clean the filter", "Replace the filter");
    QVERIFY(writeTexts(window.errorTextsPath(), saved));
    const ErrorCell *cell = window.grid().cell(6);
    // Up to 3 seconds for the watcher to reread the file; the tooltip, description, details and
    // report must all follow.
    QTRY_VERIFY_WITH_TIMEOUT(cell->toolTip().contains(QStringLiteral("Remedy: Replace the filter")), 3000);
    QCOMPARE(cell->accessibleDescription(), QStringLiteral("Bit 6, 0x00000040\nRemedy: Replace the filter"));
    QCOMPARE(window.decoder().findChild<QLabel *>(QStringLiteral("cellDetails"))->text(), cell->toolTip());
    QCOMPARE(QString::fromStdString(plainOutput().report(window.decoder().report())),
        QStringLiteral("00000040\n6 0x00000040 Fan\n  remedy: Replace the filter\n"));
    QCOMPARE(window.captionText(6), QStringLiteral("Fan"));
}

void TestDecoderWindow::refusedTableAtStartUpIsReported()
{
    // As for a missing file: reported once, with the terminal's words, and no texts.
    QStringList reports;
    FailureReport::setSink([&reports](FailureReport::Kind, const QString &text) { reports << text; });
    const WindowFixture window(QStringLiteral("bad.csv"), "bit,text\n3,Three\n3,Again\n");
    QVERIFY(window.started());
    QCOMPARE(reports,
        QStringList{
            QStringLiteral("Loading ErrorCodes from file \"%1\" failed!\nline 3: the bit is given twice")
                .arg(window.errorTextsPath())});
    // Nothing from the refused table is used, not even its first row for bit 3.
    QCOMPARE(window.captionText(3), QString());
}

QTEST_MAIN(TestDecoderWindow)
#include "tst_decoder_window.moc"
