/*
 * Keeps a log's error history as spans, one per episode from raise to clear, along with gaps and a
 * change count the pane compares to decide when to refill. feed() turns each log time into a
 * position, keeps the first and last positions, closes an open gap and passes the code to
 * history_. The history_ callback opens a span on a raise and closes the bit's open span on a
 * clear. readHistoryLog reads a file in blocks, rebuilds its lines and feeds each code found with
 * the latest time read, or with the line number while no time has been read yet.
 */
#include "history_record.h"

#include "error_code_decoder.h"
#include "line_code_finder.h"
#include "log_line_ends.h"
#include "text_encoding.h"
#include "time_reader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <chrono>

HistoryRecord::HistoryRecord()
    : history_([this](const HistoryEpisode &episode) {
          // Counted first, so each span's raisedOrder and clearedOrder are unique and increasing.
          ++changes_;
          const qint64 at = position(episode.at);
          auto &open = open_[episode.bit];
          if (episode.change == HistoryEpisode::Change::Raised) {
              open = spans_.size();
              spans_.push_back(
                  Span{episode.bit, at, std::nullopt, episode.at, std::nullopt, {}, changes_, 0});
          } else if (open) {
              Span &span = spans_[*open];
              span.to = at;
              span.cleared = episode.at;
              span.duration = episode.after;
              span.clearedOrder = changes_;
              open.reset();
          }
      })
{
}

qint64 HistoryRecord::position(const LogTime &time)
{
    // A position is a clock count or a line number; first_'s feed sets inLines_ for the record.
    return time.hasTime() ? qint64(time.moment().time_since_epoch().count()) : qint64(time.line());
}

void HistoryRecord::feed(const LogTime &at, std::uint32_t code)
{
    const qint64 here = position(at);
    if (!first_) {
        first_ = here;
        inLines_ = !at.hasTime();
    }
    // max keeps the range from shrinking when a time goes backwards.
    last_ = std::max(last_, here);
    gapEnds(here);
    history_.feed(at, code);
}

void HistoryRecord::gapFrom(Gap kind, qint64 at)
{
    gapEnds(at);
    ++changes_;
    gaps_.push_back(GapSpan{kind, at, std::nullopt});
    last_ = std::max(last_, at);
}

void HistoryRecord::reach(qint64 at)
{
    if (!first_)
        first_ = at;
    last_ = std::max(last_, at);
}

void HistoryRecord::gapEnds(qint64 at)
{
    // Only the last gap can still be open, and gapFrom closes it before opening another.
    if (!gaps_.empty() && !gaps_.back().to)
        gaps_.back().to = at;
}

std::uint32_t HistoryRecord::codeAt(qint64 at) const
{
    std::uint32_t code = 0;
    for (const Span &span : spans_) {
        // Spans are half-open: one from 10 to 20 covers 10 through 19.
        if (span.from <= at && (!span.to || at < *span.to))
            code |= std::uint32_t{1} << span.bit;
    }
    return code;
}

QString readHistoryLog(const QString &path, HistoryRecord &record, const LogRules &rules)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QDateTime modified = QFileInfo(file).lastModified();
    TimeReader times(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(modified.toMSecsSinceEpoch())),
        rules.timePattern());
    LineCodeFinder finder(rules.codePattern());
    LogLineEnds ends;
    std::optional<LogTime> lastTime;
    std::uint64_t lineNumber = 0;
    std::string held;
    const auto readLine = [&](std::string_view line) {
        // The byte order mark is dropped on the first line only.
        if (++lineNumber == 1 && line.starts_with(UTF8_BYTE_ORDER_MARK))
            line.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
        if (std::optional<LogTime> time = times.read(line))
            lastTime = *time;
        (void)finder.forEachCode(line, [&](const FoundCode &found) {
            if (const std::optional<std::uint32_t> value = parseErrorCode(found.digits))
                record.feed(lastTime.value_or(LogTime::atLine(lineNumber)), *value);
        });
    };
    QByteArray block;
    while (!(block = file.read(1 << 16)).isEmpty()) {
        ends.feed(std::string_view(block.constData(), std::size_t(block.size())),
            [&](std::string_view text, std::string_view, bool endsLine) {
                // Pieces are joined until a line end; a last line without one is read after the
                // loop.
                held.append(text);
                if (endsLine) {
                    readLine(held);
                    held.clear();
                }
                return true;
            });
    }
    if (!held.empty())
        readLine(held);
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}
