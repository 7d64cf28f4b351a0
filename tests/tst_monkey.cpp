// A seeded random user on the code field. After every action the field shows
// eight characters and the grid shows exactly what they decode to; an
// undecodable code is reported once and leaves the grid as it was.
//   QORT5_MONKEY_SEED=N QORT5_MONKEY_ACTIONS=N replay a run.
#include "failure_report.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <optional>
#include <random>

namespace {

QByteArray errorTexts()
{
    QByteArray bytes;
    for (int k = 1; k <= ERROR_FLAG_COUNT; ++k)
        bytes += "Bit " + QByteArray::number(k - 1) + "\n";
    return bytes;
}

// What the grid must show for a code, read with Qt's own number parser.
std::optional<QList<int>> expectedRedBits(const QString &shown)
{
    for (const QChar c : shown) {
        if (!(c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f')) || c.unicode() >= 0x80)
            return std::nullopt;
    }
    bool ok = false;
    const uint code = shown.toUInt(&ok, 16);
    if (!ok || shown.isEmpty())
        return std::nullopt;
    QList<int> bits;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if (code & (1u << bit))
            bits << bit;
    }
    return bits;
}

// What a paste must do, by the rule the README gives users, written here
// apart from the field's own code: blanks, tabs, line ends and no-break
// spaces around the text go, and so does a 0x before hexadecimal digits; 1 to
// 8 hexadecimal digits are the whole code, leading zeros added; a blank or
// line end inside, more than 8 characters or anything but ASCII letters and
// digits is refused; letters past F go in at the cursor.
struct PasteOutcome {
    enum { Nothing, Code, Refused, Letters } kind;
    QString code;
};
PasteOutcome expectedPaste(const QString &pasted)
{
    static const QRegularExpression around(
        QStringLiteral("^[ \\t\\r\\n\\x{a0}\\x{202f}\\x{2007}]+|[ \\t\\r\\n\\x{a0}\\x{202f}\\x{2007}]+$"));
    static const QRegularExpression prefix(QStringLiteral("^0[xX](?=[0-9A-Fa-f]+$)"));
    static const QRegularExpression lettersAndDigits(QStringLiteral("^[0-9A-Za-z]{1,8}$"));
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    QString text = QString(pasted).remove(around);
    if (text.isEmpty())
        return {PasteOutcome::Nothing, {}};
    text.remove(prefix);
    if (!lettersAndDigits.match(text).hasMatch())
        return {PasteOutcome::Refused, {}};
    if (!hexDigits.match(text).hasMatch())
        return {PasteOutcome::Letters, {}};
    return {PasteOutcome::Code, QString(8 - text.size(), u'0') + text};
}

class Monkey {
public:
    Monkey(CodeField &field, quint32 seed) : field_(field), random_(seed) { }

    // Performs one random action and says what it was.
    QString act()
    {
        pasted_.reset();
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2: {
            const QChar c = QLatin1Char("0123456789abcdefABCDEF"[pick(0, 21)]);
            QTest::keyClick(&field_, char(c.unicode()));
            return QStringLiteral("type %1").arg(c);
        }
        case 3: {
            // Alt, Meta and AltGr (Ctrl+Alt on Windows) still type the character.
            static const std::array<Qt::KeyboardModifiers, 6> held{Qt::NoModifier, Qt::NoModifier,
                Qt::AltModifier, Qt::MetaModifier, Qt::ControlModifier | Qt::AltModifier,
                Qt::AltModifier | Qt::ShiftModifier};
            const char c = char(pick(0x20, 0x7e));
            const Qt::KeyboardModifiers modifiers = held[std::size_t(pick(0, int(held.size()) - 1))];
            QTest::keyClick(&field_, c, modifiers);
            return QStringLiteral("type ASCII %1 modifiers %2").arg(int(c)).arg(modifiers.toInt(), 0, 16);
        }
        case 4: {
            const QString text = randomString(1, 1);
            QTest::sendKeyEvent(QTest::Press, &field_, Qt::Key_unknown, text, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &field_, Qt::Key_unknown, text, Qt::NoModifier);
            return QStringLiteral("type U+%1").arg(text.front().unicode(), 4, 16, QLatin1Char('0'));
        }
        case 5: {
            static const std::array<Qt::Key, 10> keys{Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Home,
                Qt::Key_End, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,
                Qt::Key_Insert};
            const Qt::Key key = keys[std::size_t(pick(0, int(keys.size()) - 1))];
            const Qt::KeyboardModifiers modifiers = pick(0, 3) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            if (key == Qt::Key_Insert && modifiers == Qt::ShiftModifier)
                pasted_ = QApplication::clipboard()->text();
            QTest::keyClick(&field_, key, modifiers);
            return QStringLiteral("key %1 modifiers %2").arg(key, 0, 16).arg(modifiers.toInt(), 0, 16);
        }
        case 6: {
            static const std::array<char, 5> keys{'a', 'c', 'x', 'v', 'z'};
            const char key = keys[std::size_t(pick(0, int(keys.size()) - 1))];
            if (key == 'v')
                pasted_ = QApplication::clipboard()->text();
            QTest::keyClick(&field_, key, Qt::ControlModifier);
            return QStringLiteral("Ctrl+%1").arg(QLatin1Char(key));
        }
        case 7:
        case 8: {
            QString text = randomString(0, 20);
            // As web pages and C programs give codes: between no-break spaces, or with 0x.
            switch (pick(0, 5)) {
            case 0: text = QChar(0xa0) + text + QChar(0x202f); break;
            case 1:
                text = QStringLiteral("0x");
                for (int digits = pick(1, 9); digits > 0; --digits)
                    text += QLatin1Char("0123456789abcdefABCDEF"[pick(0, 21)]);
                break;
            default: break;
            }
            pasted_ = text;
            QApplication::clipboard()->setText(text);
            QTest::keyClick(&field_, 'v', Qt::ControlModifier);
            return QStringLiteral("paste %1").arg(printable(text));
        }
        default: {
            const QString text = randomString(0, 10);
            field_.setCode(text);
            return QStringLiteral("setCode %1").arg(printable(text));
        }
        }
    }

    // The text the last action pasted, if it was a paste.
    [[nodiscard]] const std::optional<QString> &pasted() const { return pasted_; }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    QString randomString(int minLength, int maxLength)
    {
        QString text;
        const int length = pick(minLength, maxLength);
        while (text.size() < length) {
            switch (pick(0, 3)) {
            case 0: text += QLatin1Char("0123456789abcdefABCDEF"[pick(0, 21)]); break;
            case 1: text += QChar(char16_t(pick(0, 0x7f))); break;
            case 2: text += QChar(char16_t(pick(0x80, 0xffff))); break;
            default: text += QLatin1Char(char(pick('g', 'z'))); break;
            }
        }
        return text;
    }

    static QString printable(const QString &text)
    {
        QString codes;
        for (const QChar c : text)
            codes += QStringLiteral("%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        return QStringLiteral("[%1]").arg(codes.trimmed());
    }

    CodeField &field_;
    std::mt19937 random_;
    std::optional<QString> pasted_;
};

quint32 environmentNumber(const char *name, quint32 fallback)
{
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestMonkey : public QObject {
    Q_OBJECT

private slots:
    void randomUserKeepsGridTrue();
};

void TestMonkey::randomUserKeepsGridTrue()
{
    const quint32 seed = environmentNumber("QORT5_MONKEY_SEED", 20261216);
    // Fewer under the sanitizers, whose build runs each action some times
    // slower: the run must end well inside its time limit on a busy machine.
    const quint32 actions = environmentNumber("QORT5_MONKEY_ACTIONS", QORT5_MONKEY_DEFAULT_ACTIONS);

    QStringList reports;
    FailureReport::setSink([&reports](FailureReport::Kind, const QString &text) { reports << text; });
    const WindowFixture window(errorTexts());
    QVERIFY(window.started());
    CodeField &field = window.field();
    Monkey monkey(field, seed);

    QStringList done;
    QList<int> lastGood;
    QString lastShown = field.displayText();
    const auto fail = [&](const QString &what) {
        QFile log(QDir::temp().filePath(QStringLiteral("qort5-monkey-%1.txt").arg(seed)));
        if (log.open(QIODevice::WriteOnly))
            log.write(done.join(QLatin1Char('\n')).toUtf8());
        return QStringLiteral("%1 after action %2 (%3). Replay: QORT5_MONKEY_SEED=%4 "
                              "QORT5_MONKEY_ACTIONS=%2; all actions in %5")
            .arg(what)
            .arg(done.size())
            .arg(done.last())
            .arg(seed)
            .arg(log.fileName());
    };

    // QVERIFY2 would build its message on every pass; the log is built on failure only.
    for (quint32 i = 0; i < actions; ++i) {
        const qsizetype reportsBefore = reports.size();
        done << monkey.act();
        QCoreApplication::processEvents();

        const QString shown = field.displayText();
        if (shown.size() != 8)
            QFAIL(qPrintable(fail(QStringLiteral("field shows \"%1\"").arg(shown))));
        const PasteOutcome paste =
            monkey.pasted() ? expectedPaste(*monkey.pasted()) : PasteOutcome{PasteOutcome::Letters, {}};
        if (paste.kind == PasteOutcome::Code && shown != paste.code)
            QFAIL(qPrintable(fail(QStringLiteral("pasted code shows as \"%1\"").arg(shown))));
        if (paste.kind == PasteOutcome::Refused || paste.kind == PasteOutcome::Nothing) {
            if (shown != lastShown)
                QFAIL(qPrintable(
                    fail(QStringLiteral("a refused paste changed the field to \"%1\"").arg(shown))));
            const bool refused = paste.kind == PasteOutcome::Refused;
            if (reports.size() - reportsBefore != (refused ? 1 : 0)
                || (refused && !reports.last().contains(QStringLiteral("was not pasted"))))
                QFAIL(qPrintable(fail(QStringLiteral("no single refusal for a paste"))));
            reports.resize(reportsBefore);
        }
        const std::optional<QList<int>> expected = expectedRedBits(shown);
        const qsizetype newReports = reports.size() - reportsBefore;
        if (expected) {
            lastGood = *expected;
            if (newReports != 0)
                QFAIL(qPrintable(fail(QStringLiteral("report for the valid code \"%1\"").arg(shown))));
        } else if (shown != lastShown) {
            const QString message = QStringLiteral("\"$%1\" is an invalid integer").arg(shown);
            if (newReports != 1 || reports.last() != message)
                QFAIL(qPrintable(fail(QStringLiteral("no single report for \"%1\"").arg(shown))));
        } else if (newReports != 0) {
            QFAIL(qPrintable(fail(QStringLiteral("report without a change of \"%1\"").arg(shown))));
        }
        if (redBits(window.decoder()) != lastGood)
            QFAIL(qPrintable(fail(QStringLiteral("grid does not show \"%1\"").arg(shown))));
        lastShown = shown;
    }
    FailureReport::setSink({});
}

QTEST_MAIN(TestMonkey)
#include "tst_monkey.moc"
