// --history's engine in process: log bytes in, episodes, summaries and
// messages out, fed whole and in pieces.
#include "byte_streams.h"
#include "code_pattern.h"
#include "history_writer.h"
#include "report_formatter.h"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// Texts for bits 0 and 1, in that order. The expected output pairs "Power low" with mask
// 0x00000001 and "Fan stall" with mask 0x00000002.
const std::vector<std::string> TEXTS = {"Power low", "Fan stall"};

// Views the QByteArray's bytes without copying them, so the QByteArray must outlive every use of
// the returned view.
std::string_view view(const QByteArray &text)
{
    return {text.constData(), std::size_t(text.size())};
}

} // namespace

class TestHistoryWriter : public QObject {
    Q_OBJECT

private slots:
    void writesHistory_data();
    void writesHistory();
    void takesLiveCodes();
};

// Each row holds the log bytes, whether output is JSON, an optional unit pattern (empty means
// none), the expected output and the expected messages. Every row here expects no messages.
void TestHistoryWriter::writesHistory_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("json");
    QTest::addColumn<QByteArray>("unitPattern");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("no times: line numbers; lines end at LF, CR LF and a lone CR")
        << QByteArray("00000001\r00000003\r\nx\n00000002\r00000000") << false << QByteArray()
        << QByteArray(
               "raised 0 0x00000001 Power low at line 1\n"
               "raised 1 0x00000002 Fan stall at line 2\n"
               "cleared 0 0x00000001 Power low at line 4 after 3 lines\n"
               "cleared 1 0x00000002 Fan stall at line 5 after 3 lines\n"
               "summary 0 0x00000001 Power low: 1 episode, first raised at line 1, last cleared at line 4, "
               "active 3 lines in all, longest 3 lines\n"
               "summary 1 0x00000002 Fan stall: 1 episode, first raised at line 2, last cleared at line 5, "
               "active 3 lines in all, longest 3 lines\n")
        << QByteArray();
    // Unit 1 repeats code 1 at 10:00:02, which opens no second episode, and clears at 10:01:03,
    // which is 63s (1m03s) after its raise. Unit 2 is never cleared, so its summary gives 0s and
    // "still active".
    QTest::newRow("units interleaved keep histories of their own")
        << QByteArray("2026-12-17T10:00:00Z u=1 00000001\n2026-12-17T10:00:01Z u=2 00000001\n"
                      "2026-12-17T10:00:02Z u=1 00000001\n2026-12-17T10:01:03Z u=1 00000000\n")
        << false << QByteArray("u=(\\d)")
        << QByteArray("unit 1: raised 0 0x00000001 Power low at 2026-12-17T10:00:00+00:00\n"
                      "unit 2: raised 0 0x00000001 Power low at 2026-12-17T10:00:01+00:00\n"
                      "unit 1: cleared 0 0x00000001 Power low at 2026-12-17T10:01:03+00:00 after 1m03s\n"
                      "unit 1: summary 0 0x00000001 Power low: 1 episode, first raised at "
                      "2026-12-17T10:00:00+00:00, "
                      "last cleared at 2026-12-17T10:01:03+00:00, active 1m03s in all, longest 1m03s\n"
                      "unit 2: summary 0 0x00000001 Power low: 1 episode, first raised at "
                      "2026-12-17T10:00:01+00:00, "
                      "active 0s in all, longest 0s, still active\n")
        << QByteArray();
    // The second line has no time, so the clear gets 10:00:00.500 and lasts 0 seconds. The log's
    // +01:00 offset is kept, and the half second is written with three digits.
    QTest::newRow("JSON; a line without a time takes the last one")
        << QByteArray("2026-12-17T10:00:00.5+01:00 00000002\nno time 00000000\n") << true << QByteArray()
        << QByteArray(
               R"({"episode":"raised","error":{"bit":1,"mask":"0x00000002","text":"Fan stall"},"time":"2026-12-17T10:00:00.500+01:00"})"
               "\n"
               R"({"episode":"cleared","error":{"bit":1,"mask":"0x00000002","text":"Fan stall"},"time":"2026-12-17T10:00:00.500+01:00","raised":"2026-12-17T10:00:00.500+01:00","after_seconds":0})"
               "\n"
               R"({"summary":{"bit":1,"mask":"0x00000002","text":"Fan stall"},"episodes":1,"first_raised":"2026-12-17T10:00:00.500+01:00","last_cleared":"2026-12-17T10:00:00.500+01:00","total_seconds":0,"longest_seconds":0,"active":false})"
               "\n")
        << QByteArray();
}

// Each row is run three times: whole, in 1-byte pieces and in 5-byte pieces. A line or code cut
// across feed calls must still give the same output and messages.
void TestHistoryWriter::writesHistory()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, json);
    QFETCH(QByteArray, unitPattern);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    std::string error;
    // An empty pattern gives a null pointer, which the writer gets as its unit pattern. A
    // non-empty pattern must compile, or the QVERIFY below fails.
    const std::unique_ptr<CodePattern> units = unitPattern.isEmpty()
        ? nullptr
        : CodePattern::compile(view(unitPattern), error, "--unit-pattern", "unit");
    QVERIFY(unitPattern.isEmpty() || units);
    const ReportFormatter formatter(TEXTS, json ? jsonOutput() : plainOutput(), false);
    // A piece size of 0 means the whole log in one feed.
    for (const qsizetype pieceBytes : {0, 1, 5}) {
        std::string written;
        std::string said;
        OutputStream output(written);
        MessageStream messages(said, "prog");
        // A new writer and new buffers for each pass keep one pass's state out of the next.
        HistoryWriter writer(formatter, false, output, messages, nullptr, nullptr, units.get());
        writer.startInput({}, std::chrono::system_clock::now());
        // For example, a 40-byte log with step 5 gives 8 feeds. When the log size is not a
        // multiple of step, substr shortens the last piece to the bytes that remain.
        const qsizetype step = pieceBytes > 0 ? pieceBytes : log.size();
        for (qsizetype at = 0; at < log.size(); at += step)
            writer.feed(view(log).substr(std::size_t(at), std::size_t(step)));
        // This is called after the last piece and before finish. The first row's last line, which
        // has no line end, still shows up in the expected output.
        writer.endStream();
        QCOMPARE(writer.finish(), StreamRun::Outcome::AllDecoded);
        QCOMPARE(QByteArray::fromStdString(written), out);
        QCOMPARE(QByteArray::fromStdString(said), err);
    }
}

// Codes go in through feedCode with no log bytes. The expected output shows the first argument as
// the unit, and the last as the code: 1 raises bit 0 and 0 clears it.
void TestHistoryWriter::takesLiveCodes()
{
    // As a live source hands them: the time seen, told with the local offset.
    using namespace std::chrono;
    const ReportFormatter formatter(TEXTS, plainOutput(), false);
    std::string written;
    std::string said;
    OutputStream output(written);
    MessageStream messages(said, "prog");
    HistoryWriter writer(formatter, false, output, messages, nullptr, nullptr, nullptr);
    // This is 20:43:09.123 UTC. With the 60-minute offset passed below, it is written as
    // 21:43:09.123+01:00.
    const system_clock::time_point seen =
        sys_days(year(2026) / December / 17) + hours(20) + minutes(43) + seconds(9) + milliseconds(123);
    writer.feedCode("3", LogTime::fromSystemClock(seen, minutes(60)), 1);
    // The clear comes 1500 ms later, at 21:43:10.623+01:00, so the episode and its summary both
    // give 1.500s.
    writer.feedCode("3", LogTime::fromSystemClock(seen + milliseconds(1500), minutes(60)), 0);
    QCOMPARE(writer.finish(), StreamRun::Outcome::AllDecoded);
    QCOMPARE(QByteArray::fromStdString(written),
        QByteArray("unit 3: raised 0 0x00000001 Power low at 2026-12-17T21:43:09.123+01:00\n"
                   "unit 3: cleared 0 0x00000001 Power low at 2026-12-17T21:43:10.623+01:00 after 1.500s\n"
                   "unit 3: summary 0 0x00000001 Power low: 1 episode, first raised at "
                   "2026-12-17T21:43:09.123+01:00, "
                   "last cleared at 2026-12-17T21:43:10.623+01:00, active 1.500s in all, longest 1.500s\n"));
    QVERIFY(said.empty());
}

QTEST_GUILESS_MAIN(TestHistoryWriter)
#include "tst_history_writer.moc"
