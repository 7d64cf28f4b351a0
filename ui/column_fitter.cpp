#include "column_fitter.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// What the stretched column keeps when room is short: a few words; and a
// squeezed column when there is truly no room.
constexpr int STRETCHED_LEAST_CHARACTERS = 12;
constexpr int SQUEEZED_LEAST_CHARACTERS = 6;

} // namespace

ColumnFitter::ColumnFitter(QTableView *table, int stretched, QList<int> squeezed)
    : QObject(table),
      table_(table),
      viewport_(table->viewport()),
      stretched_(stretched),
      squeezed_(std::move(squeezed))
{
    // As Qt's item delegate pads a cell's text, and the grid's line.
    padding_ = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1)
        + (table->showGrid() ? 1 : 0);
    table->horizontalHeader()->setStretchLastSection(false);
    // Qt's least section is as wide as the font's widest glyph and more:
    // a column of bit numbers needs less.
    table->horizontalHeader()->setMinimumSectionSize(padding_ + table->fontMetrics().averageCharWidth());
    viewport_->installEventFilter(this);
    restart();
}

void ColumnFitter::restart()
{
    widest_.fill(0, table_->horizontalHeader()->count());
    widths_.clear();
}

void ColumnFitter::consider(int column, const QString &text)
{
    if (column < 0 || column >= widest_.size())
        return;
    // Measured once per shape: a day's 10^4 times are one shape, as digits
    // are as wide as each other in a desktop's fonts, and measuring each
    // would cost more than filling the list.
    QString shape = text;
    for (QChar &character : shape) {
        if (character.isDigit())
            character = u'0';
    }
    auto width = widths_.constFind(shape);
    if (width == widths_.cend())
        width = widths_.insert(
            shape, int(std::ceil(QFontMetricsF(table_->font()).horizontalAdvance(shape))) + padding_);
    widest_[column] = std::max(widest_[column], *width);
}

void ColumnFitter::fit()
{
    const QHeaderView *header = table_->horizontalHeader();
    const int count = int(widest_.size());
    // Each column's heading or widest value, the headings' widths as they
    // are now: the style's, once shown.
    QList<int> widths(count);
    QList<int> headings(count);
    for (int column = 0; column < count; ++column) {
        headings[column] = header->sectionSizeHint(column);
        widths[column] = std::max(widest_[column], headings[column]);
    }
    int over = std::accumulate(widths.begin(), widths.end(), 0) - table_->viewport()->width();
    // Too wide: columns give up room in turn, each stage's columns sharing
    // what is still missing, each down to its least in that stage.
    const auto giveUp = [&](const QList<int> &columns, const auto &least) {
        // Again while some column gave: one at its least leaves its share to the others.
        for (int given = 1; given > 0 && over > 0;) {
            given = 0;
            for (qsizetype index = 0; index < columns.size() && over > 0; ++index) {
                const int column = columns[index];
                const auto left = int(columns.size() - index);
                const int share =
                    std::clamp((over + left - 1) / left, 0, std::max(0, widths[column] - least(column)));
                widths[column] -= share;
                over -= share;
                given += share;
            }
        }
    };
    QList<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    const int character = table_->fontMetrics().averageCharWidth();
    // The stretched column down to a few words; the squeezed ones to their
    // headings; every heading to its column's widest value (the heading is
    // elided); the squeezed ones to a few characters.
    giveUp({stretched_}, [&](int) { return STRETCHED_LEAST_CHARACTERS * character; });
    giveUp(squeezed_, [&](int column) { return headings[column]; });
    giveUp(all, [&](int column) { return widest_[column]; });
    giveUp(squeezed_, [&](int) { return SQUEEZED_LEAST_CHARACTERS * character; });
    if (over < 0)
        widths[stretched_] -= over;
    for (int column = 0; column < count; ++column)
        table_->horizontalHeader()->resizeSection(column, widths[column]);
}

bool ColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    // Compared, not asked of the table: the viewport's events come while
    // the table is being destroyed too.
    if (watched == viewport_ && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}
