#include "accessibility.h"
#include "cell_label.h"
#include "error_shape.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QTest>

namespace {

QAccessibleInterface *cell(const WindowFixture &window, int cellNumber)
{
    return QAccessible::queryAccessibleInterface(
        window.form().findChild<ErrorShape *>(QStringLiteral("shpRealTimeError%1").arg(cellNumber)));
}

QList<int> checkedCells(const WindowFixture &window)
{
    QList<int> cells;
    for (int n = 1; n <= ERROR_CODE_BYTES_COUNT; ++n) {
        if (cell(window, n)->state().checked)
            cells << n;
    }
    return cells;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Accessibility::setEventObserver({}); }
    void fieldReadsAsShown();
    void cellsAreNamedCheckBoxes_data();
    void cellsAreNamedCheckBoxes();
    void checkedStateFollowsTheCode();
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
    QCOMPARE(field->text(QAccessible::Value), QStringLiteral("00A00000"));
    QAccessibleTextInterface *text = field->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 8);
    QCOMPARE(text->text(0, 8), QStringLiteral("00A00000"));
    QCOMPARE(text->cursorPosition(), 4);
}

void TestAccessibility::cellsAreNamedCheckBoxes_data()
{
    QTest::addColumn<int>("cellNumber");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("mnemonic marker dropped") << 1 << "Door open"
                                             << "Bit 0, 0x00000001";
    QTest::newRow("double ampersand is one") << 2 << "Heat & cool"
                                             << "Bit 1, 0x00000002";
    QTest::newRow("empty line") << 3 << "Bit 2"
                                << "Bit 2, 0x00000004";
    QTest::newRow("plain") << 5 << "Fifth"
                           << "Bit 4, 0x00000010";
    QTest::newRow("beyond the file") << 32 << "Bit 31"
                                     << "Bit 31, 0x80000000";
}

void TestAccessibility::cellsAreNamedCheckBoxes()
{
    QFETCH(int, cellNumber);
    QFETCH(QString, name);
    QFETCH(QString, description);

    const WindowFixture window(QByteArray("&Door open\nHeat && cool\n\nFourth\nFifth\n"));
    QVERIFY(window.started());
    QAccessibleInterface *interface = cell(window, cellNumber);
    QVERIFY(interface);
    QCOMPARE(interface->role(), QAccessible::CheckBox);
    QCOMPARE(interface->text(QAccessible::Name), name);
    QCOMPARE(interface->text(QAccessible::Description), description);
    QVERIFY(interface->state().checkable);
    QCOMPARE(interface->object()->property("toolTip").toString(), description);
}

void TestAccessibility::checkedStateFollowsTheCode()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    QList<int> changed;
    Accessibility::setEventObserver([&](QAccessibleEvent *event) {
        QCOMPARE(event->type(), QAccessible::StateChanged);
        QVERIFY(static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked);
        changed << event->object()->objectName().mid(int(qstrlen("shpRealTimeError"))).toInt();
    });

    QTest::keyClicks(&window.field(), "00A");
    QCOMPARE(checkedCells(window), (QList<int>{22, 24}));
    QCOMPARE(changed, (QList<int>{22, 24}));

    changed.clear();
    QTest::keyClicks(&window.field(), "0F"); // the same digit again, then bits 12 to 15
    QCOMPARE(checkedCells(window), (QList<int>{13, 14, 15, 16, 22, 24}));
    QCOMPARE(changed, (QList<int>{13, 14, 15, 16}));

    changed.clear();
    QTest::keyClick(&window.field(), Qt::Key_Home);
    QTest::keyClicks(&window.field(), "00");
    QTest::keyClick(&window.field(), Qt::Key_Delete); // blanks the A
    QCOMPARE(checkedCells(window), (QList<int>{13, 14, 15, 16}));
    QCOMPARE(changed, (QList<int>{22, 24}));
}

void TestAccessibility::labelsAreNotExtraObjects()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    QAccessibleInterface *panel =
        QAccessible::queryAccessibleInterface(window.form().findChild<QWidget *>(QStringLiteral("Panel13")));
    QVERIFY(panel);

    QStringList names;
    for (int i = 0; i < panel->childCount(); ++i) {
        QAccessibleInterface *child = panel->child(i);
        QVERIFY(!qobject_cast<CellLabel *>(child->object()));
        QCOMPARE(panel->indexOfChild(child), i);
        names << child->object()->objectName();
    }
    QCOMPARE(names.size(), ERROR_CODE_BYTES_COUNT + 1);
    QCOMPARE(names.front(), QStringLiteral("shpRealTimeError1"));
    QCOMPARE(names.back(), QStringLiteral("lblErrorTable"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
