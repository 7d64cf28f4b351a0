/*
 * Checks how TimeReader reads the time at the start of a log line, or from the first group of a
 * compiled --time-pattern, and writes it back as text. A line without a time gives an empty
 * optional. In the rows, an offset appears only when the stamp had a zone, and fractions are shown
 * to the millisecond. A stamp without a year takes one from a fixed reference instant and from the
 * stamps read before it.
 */
#include "code_pattern.h"
#include "time_reader.h"

#include <QTest>

#include <chrono>
#include <memory>

// The time at the start of a log line, in every form a log writes it.
class TestTimeReader : public QObject {
    Q_OBJECT

private slots:
    void readsStamps_data();
    void readsStamps();
    void infersSyslogYears();
};

namespace {

// A fixed instant instead of the current time, so the year given to syslog-style stamps is the
// same on every run.
std::chrono::system_clock::time_point reference()
{
    using namespace std::chrono;
    return sys_days(year(2027) / January / 5) + hours(12);
}

// Views the bytes in place; the QFETCHed arrays it views outlive every read that uses the view.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

void TestTimeReader::readsStamps_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("timePattern");
    QTest::addColumn<QString>("time"); // as told; empty: none

    const QByteArray none;
    QTest::newRow("RFC 3339, milliseconds, an offset")
        << QByteArray("2026-12-17T21:43:09.123+01:00 x") << none << "2026-12-17T21:43:09.123+01:00";
    QTest::newRow("RFC 3339, Z, microseconds cut to milliseconds")
        << QByteArray("2026-12-17T21:43:09.123456Z x") << none << "2026-12-17T21:43:09.123+00:00";
    QTest::newRow("ISO 8601 with a blank and a comma, no zone: the log's wall clock")
        << QByteArray("  2026-12-17 21:43:09,5 x") << none << "2026-12-17T21:43:09.500";
    QTest::newRow("journalctl short-iso")
        << QByteArray("2026-12-17T21:43:09+0100 host unit[1]: x") << none << "2026-12-17T21:43:09+01:00";
    QTest::newRow("an offset of hours alone, west")
        << QByteArray("2026-12-17T21:43-05 x") << none << "2026-12-17T21:43:00-05:00";
    QTest::newRow("a dash after the time is no offset")
        << QByteArray("2026-12-17 21:43:09 - x") << none << "2026-12-17T21:43:09";
    QTest::newRow("journalctl short and syslog: a blank-padded day")
        << QByteArray("Dec  7 21:43:09 host x") << none << "2026-12-07T21:43:09";
    QTest::newRow("journalctl short-precise")
        << QByteArray("Jan 05 01:02:03.250000 host x") << none << "2027-01-05T01:02:03.250";
    // Impossible days or hours, extra digits after the seconds, a stamp not at the start and an
    // unknown month name all give no time.
    QTest::newRow("no date: February 30") << QByteArray("2026-02-30T10:00:00Z x") << none << "";
    QTest::newRow("no time: 24 o'clock") << QByteArray("2026-02-03T24:00:00Z x") << none << "";
    QTest::newRow("not at the start") << QByteArray("at 2026-12-17T21:43:09Z") << none << "";
    QTest::newRow("digits go on") << QByteArray("2026-12-17T21:43:091 x") << none << "";
    QTest::newRow("a month that is none") << QByteArray("Foo  7 21:43:09 x") << none << "";
    QTest::newRow("--time-pattern: a stamp inside the line")
        << QByteArray("x [ts=2026-12-17 21:43:09Z] y") << QByteArray("ts=([^\\]]+)")
        << "2026-12-17T21:43:09+00:00";
    // Seconds since 1970 are read as UTC, so the text gets +00:00, and the .25 is shown to the
    // millisecond.
    QTest::newRow("--time-pattern: seconds since 1970")
        << QByteArray("t=1797542589.25 y") << QByteArray("t=([\\d.]+)") << "2026-12-17T21:23:09.250+00:00";
    QTest::newRow("--time-pattern: the group must be a stamp whole")
        << QByteArray("t=2026-12-17T21:43:09Zjunk") << QByteArray("t=(\\S+)") << "";
}

void TestTimeReader::readsStamps()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, timePattern);
    QFETCH(QString, time);

    std::string error;
    // A row without a pattern passes a null pattern, which leaves the reader to its built-in
    // forms. A pattern that fails to compile fails the row at the next check.
    const std::unique_ptr<CodePattern> pattern = timePattern.isEmpty()
        ? nullptr
        : CodePattern::compile(view(timePattern), error, "--time-pattern", "time");
    QVERIFY(timePattern.isEmpty() || pattern);
    TimeReader reader(reference(), pattern.get());
    const std::optional<LogTime> read = reader.read(view(line));
    // An empty optional maps to the empty QString that the rows use for no time.
    QCOMPARE(read ? QString::fromStdString(read->text()) : QString(), time);
}

void TestTimeReader::infersSyslogYears()
{
    // Written up to 5 January 2027: December is 2026's, and after it January 2027's.
    TimeReader reader(reference());
    // One reader for all four lines: each stamp's year follows from the reference and from the
    // stamps before it, so the order of reads matters.
    QStringList times;
    for (const char *line :
        {"Dec 30 10:00:00 a", "Dec 31 23:59:59 b", "Jan  1 00:00:00 c", "Jan  4 08:00:00 d"})
        times << QString::fromStdString(reader.read(line)->text());
    QCOMPARE(times.join(' '),
        QString("2026-12-30T10:00:00 2026-12-31T23:59:59 2027-01-01T00:00:00 2027-01-04T08:00:00"));
    // A first stamp no later than a day after the reference is of its year.
    TimeReader sameYear(reference());
    // A new reader, so this stamp is the first it reads.
    QCOMPARE(
        QString::fromStdString(sameYear.read("Jan  6 08:00:00 x")->text()), QString("2027-01-06T08:00:00"));
}

QTEST_GUILESS_MAIN(TestTimeReader)
#include "tst_time_reader.moc"
