/*
 * Paints the record's spans as red bars in 32 lanes over the view from start_ to start_ + span_,
 * mapped linearly onto plot(). Lost and stale gaps are hatched across every lane, and an axis, the
 * cursor and a focus frame are drawn on top. The input handlers change start_, span_, cursor_ and
 * following_, then repaint. The owner calls recordChanged after the record grows; that call tells
 * assistive tools of new rows and scrolls when the view is following. Units are milliseconds since
 * the epoch, or line numbers when the record counts lines. HistoryLanesInterface reads the episode
 * helpers.
 */
#include "history_lanes.h"

#include "accessible_events.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int LANES = 32;
// The left margin that holds the lane numbers; the axis labels sit in the top strip of
// AXIS_HEIGHT.
constexpr double LABELS_WIDTH = 24;
constexpr double AXIS_HEIGHT = 16;
// The shortest view: a few milliseconds or lines; no longest.
constexpr double SHORTEST_SPAN = 4;

} // namespace

HistoryLanes::HistoryLanes(const HistoryRecord &record, QWidget *parent) : QWidget(parent), record_(record)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Error history"));
    setMinimumSize(240, 200);
}

QRectF HistoryLanes::plot() const
{
    // Two pixels are kept free on the right and one at the bottom; the area is at least 1x1, so
    // xOf and atX never divide by zero.
    return QRectF(LABELS_WIDTH, AXIS_HEIGHT, std::max(1.0, width() - LABELS_WIDTH - 2),
        std::max(1.0, height() - AXIS_HEIGHT - 1));
}

double HistoryLanes::xOf(double at) const
{
    const QRectF area = plot();
    // Linear: with the plot's left edge at 24, a width of 500, start 0 and span 60000, the moment
    // 30000 falls at 24 + 250 = 274.
    return area.left() + (at - start_) / span_ * area.width();
}

double HistoryLanes::atX(double x) const
{
    const QRectF area = plot();
    // The inverse of xOf.
    return start_ + (x - area.left()) / area.width() * span_;
}

void HistoryLanes::setEpisodeTexts(const QStringList &headings, EpisodeTexts texts)
{
    headings_ = headings;
    texts_ = std::move(texts);
}

QStringList HistoryLanes::episodeTexts(int episode) const
{
    // Empty when no text function was set or the index is out of range.
    if (!texts_ || episode < 0 || std::size_t(episode) >= record_.spans().size())
        return {};
    return texts_(record_.spans()[std::size_t(episode)]);
}

QRect HistoryLanes::episodeRect(int episode) const
{
    if (episode < 0 || std::size_t(episode) >= record_.spans().size())
        return {};
    const HistoryRecord::Span &span = record_.spans()[std::size_t(episode)];
    const QRectF area = plot();
    const double laneHeight = area.height() / LANES;
    const double left = std::max(area.left(), xOf(double(span.from)));
    // An open episode runs to the record's last moment; both ends are clipped to the plot.
    const double right = std::min(area.right(), xOf(span.to ? double(*span.to) : double(record_.last())));
    // The episode lies wholly off one side of the view.
    if (right < left)
        return {};
    // At least one pixel wide; toAlignedRect rounds outward to whole pixels.
    return QRectF(left, area.top() + span.bit * laneHeight, std::max(1.0, right - left), laneHeight)
        .toAlignedRect();
}

bool HistoryLanes::isAtCursor(int episode) const
{
    if (!hasCursor_ || episode < 0 || std::size_t(episode) >= record_.spans().size())
        return false;
    const HistoryRecord::Span &span = record_.spans()[std::size_t(episode)];
    // Half-open: an episode is active from its start up to, but not at, its end; an open one is
    // active from its start onward.
    return span.from <= cursor_ && (!span.to || cursor_ < *span.to);
}

void HistoryLanes::recordChanged()
{
    // Assistive tools read the new episodes as new rows.
    if (const std::size_t episodes = record_.spans().size(); episodes != toldEpisodes_) {
        // Only growth is announced; after a shrink the count is just reset.
        if (episodes > toldEpisodes_)
            AccessibleEvents::rowsAdded(this, int(toldEpisodes_), int(episodes) - 1);
        toldEpisodes_ = episodes;
    }
    if (following_ && !record_.isEmpty()) {
        const double end = double(record_.last());
        // Once the end passes 95% of the view, the view scrolls so the end sits at 90%. With span
        // 60000, start 0 and end 58000, which is past 57000, start becomes 58000 - 54000 = 4000.
        if (end > start_ + span_ * 0.95)
            start_ = end - span_ * 0.9;
    }
    update();
}

void HistoryLanes::showAll()
{
    if (record_.isEmpty())
        return;
    // A 2% margin on each side, over a length of at least SHORTEST_SPAN. With first 1000 and last
    // 2000, span becomes 1040 and start 980.
    const double length = std::max(SHORTEST_SPAN, double(record_.last() - record_.first()));
    span_ = length * 1.04;
    start_ = double(record_.first()) - length * 0.02;
    update();
}

void HistoryLanes::followEnd()
{
    hasCursor_ = false;
    following_ = true;
    if (!record_.isEmpty())
        start_ = double(record_.last()) - span_ * 0.9;
    update();
}

void HistoryLanes::setCursor(qint64 at)
{
    cursor_ = at;
    hasCursor_ = true;
    following_ = false;
    // The view is recentred only when the cursor lies outside the plot. cursorMoved is emitted
    // even when the moment is unchanged.
    if (xOf(double(at)) < plot().left() || xOf(double(at)) > plot().right())
        start_ = double(at) - span_ / 2;
    update();
    emit cursorMoved(at);
}

void HistoryLanes::zoom(double factor, double at)
{
    const double span = std::max(SHORTEST_SPAN, span_ * factor);
    // The moment at keeps its x: with start 0, span 1000, at 500 and factor 0.5, span becomes 500
    // and start 250. This does not clear following_; wheelEvent clears it, the + and - keys do
    // not.
    start_ = at - (at - start_) * (span / span_);
    span_ = span;
    update();
}

void HistoryLanes::pan(double by)
{
    following_ = false;
    start_ += by;
    update();
}

QString HistoryLanes::axisText(qint64 at, double step) const
{
    // Line numbers ignore the step; times take a coarser format as the step grows past a day, a
    // minute and a second, in local time.
    if (record_.inLines())
        return tr("line %1").arg(at);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(at);
    if (step >= 86400000.0)
        return time.toString(QStringLiteral("yyyy-MM-dd"));
    if (step >= 60000.0)
        return time.toString(QStringLiteral("MM-dd HH:mm"));
    if (step >= 1000.0)
        return time.toString(QStringLiteral("HH:mm:ss"));
    return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

void HistoryLanes::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRectF area = plot();
    const double laneHeight = area.height() / LANES;
    const double end = start_ + span_;

    // Lost and stale spells across every lane.
    for (const HistoryRecord::GapSpan &gap : record_.gaps()) {
        // An open gap runs to the record's last moment; gaps wholly outside the view are skipped.
        const double to = gap.to ? double(*gap.to) : double(record_.last());
        if (to < start_ || double(gap.from) > end)
            continue;
        const double left = std::max(area.left(), xOf(double(gap.from)));
        const double right = std::min(area.right(), xOf(to));
        painter.fillRect(QRectF(left, area.top(), std::max(1.0, right - left), area.height()),
            QBrush(QColor(128, 128, 128, 110),
                gap.kind == HistoryRecord::Gap::Lost ? Qt::BDiagPattern : Qt::Dense6Pattern));
    }
    // Lane separators and names.
    painter.setPen(palette().color(QPalette::Mid));
    QFont small = font();
    // The lane height, kept between 7 and 11 pixels.
    small.setPixelSize(std::max(7, std::min(11, int(laneHeight))));
    painter.setFont(small);
    for (int bit = 0; bit < LANES; ++bit) {
        const double top = area.top() + bit * laneHeight;
        painter.drawLine(QPointF(area.left(), top), QPointF(area.right(), top));
        painter.setPen(palette().color(QPalette::Text));
        // Right-aligned in the label column, 3 pixels from the plot.
        painter.drawText(QRectF(0, top, LABELS_WIDTH - 3, laneHeight), Qt::AlignRight | Qt::AlignVCenter,
            QString::number(bit));
        painter.setPen(palette().color(QPalette::Mid));
    }
    // Each episode in view; one at least a pixel wide, so that none is lost.
    const QColor red(Qt::red);
    for (const HistoryRecord::Span &span : record_.spans()) {
        const double to = span.to ? double(*span.to) : double(record_.last());
        if (to < start_ || double(span.from) > end)
            continue;
        const double left = std::max(area.left(), xOf(double(span.from)));
        const double right = std::min(area.right(), xOf(to));
        // Inset by one pixel at the top and bottom, so that neighbouring lanes stay apart.
        painter.fillRect(QRectF(left, area.top() + span.bit * laneHeight + 1, std::max(1.0, right - left),
                             std::max(1.0, laneHeight - 2)),
            red);
    }
    // The axis: about one label per 110 pixels, on a round step.
    painter.setPen(palette().color(QPalette::Text));
    // Units per 110 pixels: with span 60000 over 550 pixels, wanted is 12000, and the first step
    // at or above it is 15000.
    const double wanted = span_ * 110 / area.width();
    static const double STEPS[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 30000,
        60000, 120000, 300000, 600000, 900000, 1800000, 3600000, 7200000, 10800000, 21600000, 43200000,
        86400000, 172800000, 604800000, 2592000000.0, 7776000000.0, 31536000000.0};
    // Starts at the largest step, for a wanted value beyond every entry.
    double step = STEPS[std::size(STEPS) - 1];
    for (const double candidate : STEPS) {
        if (candidate >= wanted) {
            step = candidate;
            break;
        }
    }
    // Past the table's largest step, the step keeps doubling.
    while (step < wanted)
        step *= 2;
    // The first tick is the first multiple of step that is not before start_.
    for (double tick = std::ceil(start_ / step) * step; tick <= end; tick += step) {
        const double x = xOf(tick);
        painter.drawLine(QPointF(x, area.top() - 3), QPointF(x, area.top()));
        // Each label sits just right of its tick, in a 108-pixel box.
        painter.drawText(QRectF(x + 2, 0, 108, AXIS_HEIGHT), Qt::AlignLeft | Qt::AlignVCenter,
            axisText(qint64(tick), step));
    }
    if (hasCursor_) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        const double x = xOf(double(cursor_));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void HistoryLanes::wheelEvent(QWheelEvent *event)
{
    // 120 angle units make one notch; each notch up multiplies the span by 0.8 and each notch down
    // by 1.25, around the moment under the pointer.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        following_ = false;
        zoom(std::pow(0.8, steps), atX(event->position().x()));
    }
    event->accept();
}

void HistoryLanes::mousePressEvent(QMouseEvent *event)
{
    // The press is recorded for every button, because a drag with the right or middle button pans
    // from here.
    dragFrom_ = event->position().x();
    dragStart_ = start_;
    if (event->button() == Qt::LeftButton)
        setCursor(qint64(std::llround(atX(event->position().x()))));
}

void HistoryLanes::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::RightButton || event->buttons() & Qt::MiddleButton) {
        following_ = false;
        // The moment under the pointer stays under it: with a width of 500 and span 60000,
        // dragging 50 pixels to the right moves start back by 6000.
        start_ = dragStart_ - (event->position().x() - dragFrom_) / plot().width() * span_;
        update();
    } else if (event->buttons() & Qt::LeftButton) {
        // A left drag scrubs the cursor.
        setCursor(qint64(std::llround(atX(event->position().x()))));
    }
}

qint64 HistoryLanes::nextChange(qint64 at, bool forward) const
{
    std::optional<qint64> best;
    // Keeps the nearest candidate strictly after at (forward) or strictly before it, over every
    // span's start and end.
    const auto consider = [&](qint64 candidate) {
        if (forward ? candidate > at && (!best || candidate < *best)
                    : candidate < at && (!best || candidate > *best))
            best = candidate;
    };
    for (const HistoryRecord::Span &span : record_.spans()) {
        consider(span.from);
        if (span.to)
            consider(*span.to);
    }
    // When there is no change on that side, at itself comes back, so the cursor stays where it is.
    return best.value_or(at);
}

void HistoryLanes::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Come to by the keyboard, not back from a menu or another window.
    const Qt::FocusReason reason = event->reason();
    // The cursor is announced only when focus came another way than a popup closing, the window
    // activating or a click.
    if (hasCursor_ && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
        && reason != Qt::MouseFocusReason)
        emit cursorFocused(cursor_);
}

void HistoryLanes::keyPressEvent(QKeyEvent *event)
{
    // Units per pixel, so that a plain arrow press moves the cursor four pixels' worth, and at
    // least one unit.
    const double pixel = span_ / plot().width();
    // With no cursor, keys act from the middle of the view.
    const qint64 here = hasCursor_ ? cursor_ : qint64(start_ + span_ / 2);
    // The keypad flag is dropped, so keypad keys count the same as the main ones.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Plus:
    // = is handled with +, so either key zooms in; both zoom keys centre on the cursor, or on the
    // middle of the view.
    case Qt::Key_Equal: zoom(0.5, hasCursor_ ? double(cursor_) : start_ + span_ / 2); break;
    case Qt::Key_Minus: zoom(2.0, hasCursor_ ? double(cursor_) : start_ + span_ / 2); break;
    case Qt::Key_PageUp: pan(-span_ * 0.8); break;
    case Qt::Key_PageDown: pan(span_ * 0.8); break;
    case Qt::Key_Home: setCursor(record_.first()); break;
    case Qt::Key_End: setCursor(record_.last()); break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool forward = event->key() == Qt::Key_Right;
        // The modifiers must match exactly: Ctrl+Shift with an arrow falls through to the plain
        // step.
        if (modifiers == Qt::ShiftModifier)
            pan((forward ? 1 : -1) * span_ * 0.1);
        else if (modifiers == Qt::ControlModifier)
            setCursor(nextChange(here, forward));
        else
            setCursor(here + (forward ? 1 : -1) * std::max<qint64>(1, qint64(std::llround(pixel * 4))));
        break;
    }
    // Other keys go to QWidget and are not accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}
