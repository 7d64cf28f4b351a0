#pragma once

#include "error_history.h"
#include "log_rules.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Each error's episodes as spans on one axis, for drawing and for the code
// of any moment: fed codes in order (a live source's or a log's), through the
// same ErrorHistory the terminal's --history uses. The axis is milliseconds
// since 1970 where the codes have times, else line numbers. Memory grows
// with episodes, not with codes.
class HistoryRecord {
public:
    struct Span {
        int bit = 0;
        qint64 from = 0;
        std::optional<qint64> to; // none: still active
        LogTime raised;
        std::optional<LogTime> cleared;
        LogDuration duration;
        // Where its raise and its clearing came among all changes.
        std::size_t raisedOrder = 0;
        std::size_t clearedOrder = 0;
    };
    enum class Gap { Lost, Stale };
    struct GapSpan {
        Gap kind = Gap::Lost;
        qint64 from = 0;
        std::optional<qint64> to;
    };

    HistoryRecord();
    HistoryRecord(const HistoryRecord &) = delete;
    HistoryRecord &operator=(const HistoryRecord &) = delete;

    [[nodiscard]] static qint64 position(const LogTime &time);

    void feed(const LogTime &at, std::uint32_t code);
    // A live source lost or gone stale from at, until the next code or back.
    void gapFrom(Gap kind, qint64 at);
    // Time goes on without a code (a live source, lost or quiet): the
    // record reaches to at.
    void reach(qint64 at);
    void gapEnds(qint64 at);

    // Counts each episode raised or cleared, and each gap begun.
    [[nodiscard]] std::size_t changes() const { return changes_; }
    [[nodiscard]] bool isEmpty() const { return !first_; }
    [[nodiscard]] bool inLines() const { return inLines_; }
    [[nodiscard]] qint64 first() const { return first_.value_or(0); }
    [[nodiscard]] qint64 last() const { return last_; }
    [[nodiscard]] const std::vector<Span> &spans() const { return spans_; }
    [[nodiscard]] const std::vector<GapSpan> &gaps() const { return gaps_; }
    [[nodiscard]] std::vector<ErrorSummary> summaries() const { return history_.summaries(); }
    // The code at a moment: the bits raised at or before it and cleared after it.
    [[nodiscard]] std::uint32_t codeAt(qint64 at) const;

private:
    ErrorHistory history_;
    std::vector<Span> spans_;
    std::vector<GapSpan> gaps_;
    std::optional<std::size_t> open_[32];
    std::optional<qint64> first_;
    qint64 last_ = 0;
    bool inLines_ = false;
    std::size_t changes_ = 0;
};

// A log's codes and times read by --history's rules (a line's own time, else
// the last one's, else its line number; codes by rules' pattern or the
// default rule) into record. Why not, in the system's words, or empty.
[[nodiscard]] QString readHistoryLog(const QString &path, HistoryRecord &record, const LogRules &rules);
