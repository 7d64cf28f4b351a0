/*
 * Qt Test cases for how the decoder window reads to assistive tools through QAccessible: the code
 * field's name, value, text geometry and edits; the cells as named checkable boxes with
 * descriptions and tooltips; summaries spoken after a typing pause; toggle actions; and the order
 * of focus and caret events. Each test builds a WindowFixture from the bytes of a texts file or
 * from a named CSV table, and checks started() before anything else. Failure reports, spoken
 * notifications and the pause timer are caught by swapping in sinks, observers and starters, which
 * scope guards or cleanup() put back so that no test leaks its hooks into the next.
 */
#include "accessible_events.h"
#include "cell_label.h"
#include "error_cell.h"
#include "failure_report.h"
#include "spoken_summary.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocument>

namespace {

QAccessibleInterface *cell(const WindowFixture &window, int bit)
{
    return QAccessible::queryAccessibleInterface(window.grid().cell(bit));
}

QList<int> checkedBits(const WindowFixture &window)
{
    // Bits are collected in ascending order, so every list compared against them must be sorted
    // too.
    QList<int> bits;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if (cell(window, bit)->state().checked)
            bits << bit;
    }
    return bits;
}

// The offscreen platform has no accessibility bridge, so Qt raises no
// accessible events here; it raises a cell's checked-state change right
// where the cell emits toggled(), which is what these tests record.
void recordToggles(const WindowFixture &window, QList<int> &toggled)
{
    // The connection's context object is the cell itself, so the connection goes away with that
    // cell.
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit)
        QObject::connect(window.grid().cell(bit), &QAbstractButton::toggled, window.grid().cell(bit),
            [&toggled, bit] { toggled << bit; });
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Any observer a test installs is cleared here, even when a check failed and the test returned
    // early.
    void cleanup() { AccessibleEvents::setObserver({}); }
    void fieldReadsAsShown();
    void fieldTextAsAssistiveToolsReadIt();
    void fieldEditedLikeAPaste_data();
    void fieldEditedLikeAPaste();
    void activeErrorsSpokenAfterAPause();
    void cellsAreNamedCheckBoxes_data();
    void cellsAreNamedCheckBoxes();
    void checkedStateFollowsTheCode();
    void cellsCanBeChecked();
    void toggleWithoutAnAnswerChangesNothing();
    void fieldAnnouncedWhenTabbedBackTo_data();
    void fieldAnnouncedWhenTabbedBackTo();
    void labelsAreNotExtraObjects();
};

void TestAccessibility::fieldReadsAsShown()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    QTest::keyClicks(&window.field(), "00A0");

    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(&window.field());
    QVERIFY(field);
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Error code"));
    QCOMPARE(field->role(), QAccessible::EditableText);
    // The field always holds eight digits: the four typed replace the first four zeros, leaving
    // "00A00000" with the caret after them at 4.
    QCOMPARE(field->text(QAccessible::Value), QStringLiteral("00A00000"));
    QAccessibleTextInterface *text = field->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 8);
    QCOMPARE(text->text(0, 8), QStringLiteral("00A00000"));
    QCOMPARE(text->cursorPosition(), 4);
}

void TestAccessibility::fieldTextAsAssistiveToolsReadIt()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    QTest::keyClicks(&window.field(), "00A0");
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&window.field())->textInterface();

    // One run over the whole text, wherever it is asked: an empty run made
    // Orca read the value one character short.
    for (const int offset : {0, 3, 7}) {
        // Start and end begin at -1, so a call that leaves them untouched fails the comparison.
        int start = -1;
        int end = -1;
        text->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 8));
    }
    // Each character has its own box, left to right, and is found there again.
    int previousRight = -1;
    for (int offset = 0; offset < 8; ++offset) {
        const QRect box = text->characterRect(offset);
        QVERIFY2(box.width() > 0 && box.height() > 0, qPrintable(QString::number(offset)));
        // Each box must start at or right of the previous box's right edge, and its center must
        // map back to the same offset, as tools that hit-test by point expect.
        QVERIFY(box.left() >= previousRight);
        previousRight = box.right();
        QVERIFY(window.field().rect().contains(window.field().mapFromGlobal(box.center())));
        QCOMPARE(text->offsetAtPoint(box.center()), offset);
    }
    // Offset 8 is one past the last digit and has no box.
    QCOMPARE(text->characterRect(8), QRect());
}

void TestAccessibility::fieldEditedLikeAPaste_data()
{
    // Each edit is a verb and its arguments, split on ASCII spaces; the no-break spaces in the
    // last row are not split on, so that whole text stays one argument.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QStringList>("reports");

    // In 0x00A00000 the digit A (1010) is sixth from the right, whose lowest bit is 20, so bits 21
    // and 23 are set.
    QTest::newRow("set the whole text") << "replace 0 8 00a00000"
                                        << "00a00000" << QList<int>{21, 23} << QStringList{};
    // An insert at offset 3 still replaces the whole code; 0xAB is 10101011, which gives bits 0,
    // 1, 3, 5 and 7.
    QTest::newRow("inserted code replaces the code, as a paste does")
        << "insert 3 AB"
        << "000000AB" << QList<int>{0, 1, 3, 5, 7} << QStringList{};
    QTest::newRow("delete blanks") << "delete 0 8"
                                   << "00000000" << QList<int>{} << QStringList{};
    // The G stays shown as entered, but no bit is set and the report carries the invalid-integer
    // wording.
    QTest::newRow("a letter past F is reported, as in a paste")
        << "replace 0 8 0000G000"
        << "0000G000" << QList<int>{} << QStringList{"\"$0000G000\" is an invalid integer"};
    // A non-ASCII text is refused before it reaches the field, which keeps its blank code.
    QTest::newRow("a non-ASCII letter is refused, as in a paste")
        << QStringLiteral("replace 0 8 1\u00e9") << "00000000" << QList<int>{}
        << QStringList{QStringLiteral("\"1\u00e9\" was not pasted: a code has only the digits 0-9 and A-F.")};
    // The 0x prefix and the no-break spaces around it are dropped, leaving the same code as the
    // first row.
    QTest::newRow("a code set between no-break spaces, as a paste takes it")
        << QStringLiteral("replace 0 8 \u00a00x00a00000\u00a0") << "00a00000" << QList<int>{21, 23}
        << QStringList{};
}

void TestAccessibility::fieldEditedLikeAPaste()
{
    QFETCH(QString, edit);
    QFETCH(QString, shown);
    QFETCH(QList<int>, checked);
    QFETCH(QStringList, reports);

    QStringList told;
    // The sink collects every failure message the window reports; the guard restores the default
    // sink even when a check returns early.
    FailureReport::setSink([&told](FailureReport::Kind, const QString &message) { told << message; });
    const auto restore = qScopeGuard([] { FailureReport::setSink({}); });
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    QAccessibleEditableTextInterface *editable =
        QAccessible::queryAccessibleInterface(&window.field())->editableTextInterface();
    QVERIFY(editable);

    const QStringList words = edit.split(u' ');
    // replaceText and deleteText take a start and an end offset, insertText a single offset.
    if (words[0] == "replace")
        editable->replaceText(words[1].toInt(), words[2].toInt(), words[3]);
    else if (words[0] == "insert")
        editable->insertText(words[1].toInt(), words[2]);
    else
        editable->deleteText(words[1].toInt(), words[2].toInt());

    QCOMPARE(window.field().displayText(), shown);
    QCOMPARE(checkedBits(window), checked);
    // The decoder's red bits must match the checked cells, so an accessible edit reaches the
    // decoder just as typing does.
    QCOMPARE(redBits(window.decoder()), checked);
    // QTRY_COMPARE spins the event loop until the lists match or it times out, so a report
    // delivered after the edit still counts.
    QTRY_COMPARE(told, reports);
}

void TestAccessibility::activeErrorsSpokenAfterAPause()
{
    const WindowFixture window(QByteArray("Power low\nFan stall\n"));
    QVERIFY(window.started());
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(&window.field());
    // With no bit set, the description already holds the summary that would be spoken.
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("No active errors"));

    QStringList spoken;
    // Only shown Notification objects count as speech; other accessible events pass unrecorded.
    AccessibleEvents::setObserver([&spoken](QAccessibleEvent *event) {
        if (event->type() != QAccessible::ObjectShow)
            return;
        QAccessibleInterface *shown = event->accessibleInterface();
        QCOMPARE(shown->role(), QAccessible::Notification);
        spoken << shown->text(QAccessible::Name);
    });

    // The timer's pause: a summary comes once the typing stops.
    QTest::keyClicks(&window.field(), "00000002");
    // Nothing is spoken during the typing; the real timer fires afterwards, and bit 1 takes the
    // texts file's second line.
    QCOMPARE(spoken, QStringList{});
    QTRY_COMPARE(spoken, QStringList{"1 active: Fan stall"});

    // Then the pause by hand: each key starts it again, and it ends when
    // the test says, silent before and spoken after.
    std::function<void()> endPause;
    // From here the pause starter is replaced: it checks that the requested length is
    // SpokenSummary::PAUSE and keeps the callback, so the test decides when the pause ends.
    SpokenSummary::setPauseStarter([&](std::chrono::milliseconds length, std::function<void()> whenOver) {
        QCOMPARE(length, SpokenSummary::PAUSE);
        endPause = std::move(whenOver);
    });
    const auto restorePause = qScopeGuard([] { SpokenSummary::setPauseStarter({}); });
    const auto pauseEnds = [&endPause] {
        QVERIFY2(endPause, "no pause started");
        // std::exchange empties endPause before calling it, so a second pauseEnds() without a new
        // pause fails the check above.
        std::exchange(endPause, {})();
    };

    // Eight keys in a row give one summary, once the typing stops.
    QTest::keyClick(&window.field(), Qt::Key_Home);
    // Home and then eight digits overwrite the code with 0x3, bits 0 and 1.
    QTest::keyClicks(&window.field(), "00000003");
    QCOMPARE(spoken.size(), 1);
    // Until the pause ends, the description keeps the previous summary as well.
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("1 active: Fan stall"));
    pauseEnds();
    QCOMPARE(spoken.size(), 2);
    QCOMPARE(spoken.last(), QStringLiteral("2 active: Power low; Fan stall"));
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("2 active: Power low; Fan stall"));
    QCOMPARE(QApplication::focusWidget(), &window.field());

    QTest::keyClick(&window.field(), Qt::Key_Home);
    QTest::keyClicks(&window.field(), "00000000");
    QCOMPARE(spoken.size(), 2);
    pauseEnds();
    QCOMPARE(spoken.size(), 3);
    QCOMPARE(spoken.last(), QStringLiteral("No active errors"));

    // A digit typed on a cell goes to the field and takes the focus there:
    // the field is read out with the new summary, which is then not spoken
    // a second time.
    QTest::keyClick(&window.field(), Qt::Key_Tab);
    QString describedOnFocus;
    const QMetaObject::Connection focus =
        connect(qApp, &QApplication::focusChanged, &window.field(), [&](QWidget *, QWidget *now) {
            if (now == &window.field())
                describedOnFocus = field->text(QAccessible::Description);
        });
    const auto stopWatching = qScopeGuard([&focus] { disconnect(focus); });
    // Tab put the focus on cell 0; the F typed there reaches the field, leaving bits 0 to 3 set,
    // and bits 2 and 3 have no line in the texts file, hence "no text".
    QTest::keyClick(window.grid().cell(0), Qt::Key_F);
    QCOMPARE(QApplication::focusWidget(), &window.field());
    const QString fourActive =
        QStringLiteral("4 active: Power low; Fan stall; bit 2: no text; bit 3: no text");
    QCOMPARE(describedOnFocus, fourActive);
    // This change may or may not have started a pause; ending one, if there is one, must still
    // speak nothing.
    if (endPause)
        pauseEnds();
    QCOMPARE(spoken.size(), 3);
    QCOMPARE(field->text(QAccessible::Description), fourActive);

    // An undecodable code speaks through its own report only.
    QStringList reported;
    FailureReport::setSink([&reported](FailureReport::Kind, const QString &text) { reported << text; });
    const auto restore = qScopeGuard([] { FailureReport::setSink({}); });
    window.field().selectAll();
    // An invalid code replaces the whole text; its failure report is its only output, and no
    // summary is spoken for it.
    window.field().insert(QStringLiteral("0000G000"));
    QTRY_COMPARE(reported.size(), 1);
    if (endPause)
        pauseEnds();
    QCOMPARE(spoken.size(), 3);
}

void TestAccessibility::cellsAreNamedCheckBoxes_data()
{
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("tooltip"); // as the tooltip reads
    QTest::addColumn<bool>("table");      // the table below in place of the texts file

    // In a texts file, & marks a mnemonic and && stands for one ampersand, and an empty line names
    // the cell by its bit. The description gives the bit and its mask, so bit 4 is 0x00000010.
    QTest::newRow("mnemonic marker dropped") << 0 << "Door open"
                                             << "Bit 0, 0x00000001"
                                             << "Door open\nBit 0, 0x00000001" << false;
    QTest::newRow("double ampersand is one") << 1 << "Heat & cool"
                                             << "Bit 1, 0x00000002"
                                             << "Heat & cool\nBit 1, 0x00000002" << false;
    QTest::newRow("empty line") << 2 << "Bit 2"
                                << "Bit 2, 0x00000004"
                                << "Bit 2, 0x00000004" << false;
    QTest::newRow("tags shown as written") << 3 << "<b>Fourth</b>"
                                           << "Bit 3, 0x00000008"
                                           << "<b>Fourth</b>\nBit 3, 0x00000008" << false;
    QTest::newRow("longer than its box")
        << 4 << "Fifth, a text far longer than the label's box can show"
        << "Bit 4, 0x00000010"
        << "Fifth, a text far longer than the label's box can show\nBit 4, 0x00000010" << false;
    // Flagged, where an empty line is a text that is empty.
    QTest::newRow("beyond the file") << 31 << "Bit 31"
                                     << "Bit 31, 0x80000000\nNo text"
                                     << "No text\nBit 31, 0x80000000" << false;
    // What where-am-I reads after the name, and what hovering shows.
    const QString pumpDry =
        "Severity: fault\nCause: Inlet valve closed\nRemedy: Open the valve.\nRestart the pump.";
    // A table's '&' is a character, and a line break in its text a blank.
    QTest::newRow("a table's row") << 5 << "Pump &dry"
                                   << "Bit 5, 0x00000020\n" + pumpDry
                                   << "Pump &dry\nBit 5, 0x00000020\n" + pumpDry << true;
    // Empty severity and cause cells add no lines, so only the remedy follows the mask.
    QTest::newRow("a table's row with only a remedy")
        << 6 << "Fan"
        << "Bit 6, 0x00000040\nRemedy: Clean the filter"
        << "Fan\nBit 6, 0x00000040\nRemedy: Clean the filter" << true;
    QTest::newRow("a table without the bit's row") << 7 << "Bit 7"
                                                   << "Bit 7, 0x00000080\nNo text"
                                                   << "No text\nBit 7, 0x00000080" << true;
}

void TestAccessibility::cellsAreNamedCheckBoxes()
{
    QFETCH(int, bit);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, tooltip);
    QFETCH(bool, table);

    // The CSV separates fields with ';', ends lines with CRLF, gives bit 5 as the mask 0x00000020
    // and bit 6 as a plain number, and quotes fields that hold line breaks.
    const WindowFixture window = table
        ? WindowFixture(QStringLiteral("pump.csv"),
            "bit;text;severity;cause;remedy\r\n"
            "0x00000020;\"Pump\r\n&dry\";fault;Inlet valve closed;\"Open the valve.\r\nRestart the pump.\"\r\n"
            "6;Fan;;;Clean the filter\r\n")
        : WindowFixture(QByteArray("&Door open\nHeat && cool\n\n<b>Fourth</b>\nFifth, a text far "
                                   "longer than the label's box can show\n"));
    QVERIFY(window.started());
    QAccessibleInterface *interface = cell(window, bit);
    QVERIFY(interface);
    QCOMPARE(interface->role(), QAccessible::CheckBox);
    QCOMPARE(interface->text(QAccessible::Name), name);
    QCOMPARE(interface->text(QAccessible::Description), description);
    QVERIFY(interface->state().checkable);
    QTextDocument shownTip;
    // The tooltip is rich text, so it is rendered through QTextDocument and compared as plain
    // text; bit 3's tags survive there as characters, so the tooltip must carry them escaped.
    shownTip.setHtml(interface->object()->property("toolTip").toString());
    QCOMPARE(shownTip.toPlainText(), tooltip);
}

void TestAccessibility::checkedStateFollowsTheCode()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    QList<int> changed;
    recordToggles(window, changed);

    QTest::keyClicks(&window.field(), "00A");
    // "00A" makes the code 0x00A00000: bits 21 and 23 are checked and toggle in ascending order.
    QCOMPARE(checkedBits(window), (QList<int>{21, 23}));
    QCOMPARE(changed, (QList<int>{21, 23}));

    changed.clear();
    QTest::keyClicks(&window.field(), "0F"); // the same digit again, then bits 12 to 15
    QCOMPARE(checkedBits(window), (QList<int>{12, 13, 14, 15, 21, 23}));
    // The '0' typed at position 3 matches what was there and toggles nothing; the 'F' at position
    // 4 is the fourth digit from the right, so bits 12 to 15 toggle.
    QCOMPARE(changed, (QList<int>{12, 13, 14, 15}));

    changed.clear();
    QTest::keyClick(&window.field(), Qt::Key_Home);
    // Home and "00" rewrite the first two digits with the same zeros, so no cell toggles until
    // Delete.
    QTest::keyClicks(&window.field(), "00");
    QTest::keyClick(&window.field(), Qt::Key_Delete); // blanks the A
    QCOMPARE(checkedBits(window), (QList<int>{12, 13, 14, 15}));
    // Only the cleared bits 21 and 23 toggle, each once.
    QCOMPARE(changed, (QList<int>{21, 23}));
}

void TestAccessibility::labelsAreNotExtraObjects()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(&window.grid());
    QVERIFY(panel);

    QStringList names;
    for (int i = 0; i < panel->childCount(); ++i) {
        QAccessibleInterface *child = panel->child(i);
        // Cell labels must not show up as children of their own, so a tool meets each cell once.
        QVERIFY(!qobject_cast<CellLabel *>(child->object()));
        QCOMPARE(panel->indexOfChild(child), i);
        names << child->object()->objectName();
    }
    // There is one child per bit and one more; the first and last are told apart by object name.
    QCOMPARE(names.size(), ERROR_FLAG_COUNT + 1);
    QCOMPARE(names.front(), QStringLiteral("shpRealTimeError1"));
    QCOMPARE(names.back(), QStringLiteral("lblErrorTable"));
}

void TestAccessibility::cellsCanBeChecked()
{
    const WindowFixture window(QByteArray("Power low\nFan stall\n"));
    QVERIFY(window.started());
    QList<int> toggled;
    recordToggles(window, toggled);
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(window.grid().cell(1));
    QAccessibleActionInterface *actions = cell->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // The same road as a click: the field shows the new code, the cell is
    // checked and says so, once.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(window.field().displayText(), QStringLiteral("00000002"));
    QVERIFY(cell->state().checked);
    QCOMPARE(toggled, QList<int>{1});
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(window.field().displayText(), QStringLiteral("00000000"));
    QVERIFY(!cell->state().checked);
    QCOMPARE(toggled, (QList<int>{1, 1}));
    // Ctrl+Z takes a toggle back, as it does a click.
    QTest::keyClick(&window.field(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.field().displayText(), QStringLiteral("00000002"));
    QVERIFY(cell->state().checked);
}

void TestAccessibility::toggleWithoutAnAnswerChangesNothing()
{
    // The grid alone, with no field to answer: a toggle asks, and the cell
    // keeps showing the code.
    ErrorGrid grid;
    QList<int> asked;
    connect(&grid, &ErrorGrid::bitToggleRequested, &grid, [&asked](int bit) { asked << bit; });
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(grid.cell(3));
    // bitToggleRequested carries 3, but with nothing connected to answer it, the cell stays
    // unchecked.
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(asked, QList<int>{3});
    QVERIFY(!cell->state().checked);
    // Only showCode() changes the checked state here: 0x8 is bit 3.
    grid.showCode(0x8);
    QVERIFY(cell->state().checked);
}

void TestAccessibility::fieldAnnouncedWhenTabbedBackTo_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Shift+Tab from a cell") << int(Qt::Key_Backtab);
    QTest::newRow("Tab from the grid, the last stop") << int(Qt::Key_Tab);
}

void TestAccessibility::fieldAnnouncedWhenTabbedBackTo()
{
    QFETCH(int, key);
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    CodeField &field = window.field();
    QTest::keyClicks(&field, "00A0b");
    // A lowercase b is taken as a fifth digit, leaving the caret at 5.
    QCOMPARE(field.cursorPosition(), 5);
    QTest::keyClick(&field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.grid().cell(0));

    // Qt raises the accessible focus event right after focusChanged(), and
    // the caret event right after cursorPositionChanged(). A caret moved
    // before the focus event made Orca take it for the focus change, and
    // say nothing of the field.
    QStringList order;
    const QMetaObject::Connection focus =
        connect(qApp, &QApplication::focusChanged, &field, [&order](QWidget *, QWidget *now) {
            order << QStringLiteral("focus %1").arg(now ? now->objectName() : QString());
        });
    const auto stop = qScopeGuard([&focus] { disconnect(focus); });
    connect(&field, &QLineEdit::cursorPositionChanged, &field,
        [&order](int, int now) { order << QStringLiteral("caret %1").arg(now); });
    QTest::keyClick(
        window.grid().cell(0), Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);

    QCOMPARE(QApplication::focusWidget(), &field);
    // Exactly two events must appear, the focus moving to the field named MaskEdit1 and then the
    // caret moving to 0; any other caret move fails the check.
    QCOMPARE(order, (QStringList{"focus MaskEdit1", "caret 0"}));
    // Where Tab has always put it: typing starts over from the first digit.
    QCOMPARE(field.cursorPosition(), 0);
}

// QTEST_MAIN builds the QApplication and runs every private slot as a test; the moc file included
// after it is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
