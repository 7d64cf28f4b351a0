/*
 * Builds the history pane, with the lanes and a moment label above, and below them a tab of
 * episodes with an error box and an order box and a tab of per-error summaries, plus a button that
 * copies the record as --history lines. The record feeds all of it. refresh() and refreshSoon()
 * update the lanes at once, and they refill the lists only when the record's change count differs
 * from listed_; refreshSoon does that through a single-shot timer. fillLists adds rows only for
 * spans not yet seen and finishes open rows whose spans have since cleared, while relistAll resets
 * that state so the next fill rebuilds the episode list whole. Choosing an episode row moves the
 * lanes' cursor, and each cursor move updates the label and the lanes' accessible description,
 * then speaks the moment.
 */
#include "history_pane.h"

#include "announcer.h"
#include "column_fitter.h"
#include "history_lanes.h"
#include "history_record.h"
#include "output_format.h"
#include "window_texts.h"

#include "error_report.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The least rows the lists show, whatever the room.
constexpr int ROWS_AT_LEAST = 6;

// Sorted by the value kept beside its text: times and durations as numbers.
class SortedItem : public QTableWidgetItem {
public:
    // The key goes under Qt::UserRole, and every keyed column of both lists is built through here,
    // so a row's place never depends on how its text is worded.
    SortedItem(const QString &text, qint64 key) : QTableWidgetItem(text) { setData(Qt::UserRole, key); }
    bool operator<(const QTableWidgetItem &other) const override
    {
        return data(Qt::UserRole).toLongLong() < other.data(Qt::UserRole).toLongLong();
    }
};

// A time too wide for its column keeps its end: the time of day and its
// offset say more than the date a day's log shares on every row.
class TimeOfDayFirst : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // ElideLeft drops the start of the text and keeps its end; only the columns given this
        // delegate are affected.
        option->textElideMode = Qt::ElideLeft;
    }
};

// A list of rows, read a row at a time: Home and End go to the first and
// the last row, where a table's go to the row's first and last cell.
class RowList : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        // In QTableView's handling, Control turns Home and End from the row's first and last cell
        // into the first and last row.
        if (action == MoveHome || action == MoveEnd)
            modifiers |= Qt::ControlModifier;
        // No row chosen yet: End and Page Down count from the first row, as
        // Down chooses it, where Qt's table would stop at it.
        if (!currentIndex().isValid() && rowCount() > 0 && (action == MoveEnd || action == MovePageDown)) {
            // The current index is set for a moment only, with the selection model's signals
            // blocked, so currentCellChanged neither fires nor selects row 0; it is taken back
            // before returning, and the view then makes the returned index current.
            const QSignalBlocker quiet(selectionModel());
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
            const QModelIndex to = QTableWidget::moveCursor(action, modifiers);
            selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            return to;
        }
        return QTableWidget::moveCursor(action, modifiers);
    }
};

QString timeText(const LogTime &time)
{
    return time.hasTime() ? QString::fromStdString(time.text()) : HistoryPane::tr("line %1").arg(time.line());
}

// As the terminal words a duration: the end of its "cleared" line.
QString terminalDuration(const HistoryEpisode &cleared, const ActiveError &error)
{
    // The plain output writes the whole cleared line; what is kept is the text after its last "
    // after " (7 characters), up to but not including the line's final character.
    std::string line;
    plainOutput().appendEpisode(line, {}, cleared, error);
    const std::size_t after = line.rfind(" after ");
    return QString::fromStdString(line.substr(after + 7, line.size() - after - 8));
}

QString spanText(const LogDuration &duration)
{
    // Lines and Unknown are worded here, e.g. an amount of 1 gives "1 line" and 3 gives "3 lines";
    // milliseconds fall through to the terminal's wording.
    switch (duration.kind) {
    case LogDuration::Kind::Lines:
        return duration.amount == 1 ? HistoryPane::tr("1 line")
                                    : HistoryPane::tr("%1 lines").arg(duration.amount);
    case LogDuration::Kind::Unknown: return HistoryPane::tr("unknown");
    case LogDuration::Kind::Milliseconds: break;
    }
    // Worded as the episodes' durations and the copied lines are.
    return terminalDuration(HistoryEpisode{HistoryEpisode::Change::Cleared, 0, {}, {}, duration}, {});
}

QString durationText(const HistoryRecord::Span &span, const ActiveError &error)
{
    // An episode not yet cleared has no duration, so it reads "active".
    if (!span.cleared)
        return HistoryPane::tr("active");
    return terminalDuration(
        HistoryEpisode{HistoryEpisode::Change::Cleared, span.bit, *span.cleared, span.raised, span.duration},
        error);
}

} // namespace

HistoryPane::HistoryPane(QWidget *parent) : QWidget(parent), record_(std::make_unique<HistoryRecord>())
{
    setObjectName(QStringLiteral("historyPane"));
    setAccessibleName(tr("History"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    auto *top = new QWidget(splitter);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // attachLanes runs again in restart() for each new lanes widget, so the signals and texts are
    // connected in one place.
    lanes_ = new HistoryLanes(*record_, top);
    attachLanes();
    topLayout->addWidget(lanes_, 1);
    moment_ = new QLabel(top);
    moment_->setAccessibleName(tr("Moment under the cursor"));
    topLayout->addWidget(moment_);
    splitter->addWidget(top);

    auto *tabs = new QTabWidget(splitter);
    // Over the episodes, for the keyboard: which error, and in what order,
    // so that an error's longest episode is a few keys away.
    auto *episodesPage = new QWidget(tabs);
    auto *episodesLayout = new QVBoxLayout(episodesPage);
    episodesLayout->setContentsMargins(0, 0, 0, 0);
    auto *choices = new QHBoxLayout;
    shownError_ = new QComboBox(episodesPage);
    shownError_->setAccessibleName(tr("Error shown"));
    // The data -1 stands for all errors; fillShownErrors keeps this first item and replaces the
    // rest.
    shownError_->addItem(tr("All errors"), -1);
    auto *shownLabel = new QLabel(tr("Sho&w:"), episodesPage);
    shownLabel->setBuddy(shownError_);
    episodeOrder_ = new QComboBox(episodesPage);
    episodeOrder_->setAccessibleName(tr("Sort episodes by"));
    // Each item's data is an EpisodeOrder value, read back by sortEpisodes and found again by the
    // heading handler.
    episodeOrder_->addItem(tr("Time raised"), int(EpisodeOrder::ByRaise));
    episodeOrder_->addItem(tr("Longest first"), int(EpisodeOrder::LongestFirst));
    episodeOrder_->addItem(tr("Bit"), int(EpisodeOrder::ByBit));
    auto *orderLabel = new QLabel(tr("S&ort:"), episodesPage);
    orderLabel->setBuddy(episodeOrder_);
    choices->addWidget(shownLabel);
    choices->addWidget(shownError_, 1);
    choices->addWidget(orderLabel);
    choices->addWidget(episodeOrder_);
    episodesLayout->addLayout(choices);
    // The 5 columns match episodeHeadings(); the summary's 7 match the labels set on it below.
    episodes_ = new RowList(0, 5, episodesPage);
    episodesLayout->addWidget(episodes_);
    episodes_->setAccessibleName(tr("Episodes"));
    episodes_->setHorizontalHeaderLabels(episodeHeadings());
    summaries_ = new RowList(0, 7, tabs);
    summaries_->setAccessibleName(tr("Summary per error"));
    summaries_->setHorizontalHeaderLabels({tr("Bit"), tr("Text"), tr("Episodes"), tr("First raised"),
        tr("Last cleared"), tr("Active in all"), tr("Longest")});
    for (QTableWidget *table : {episodes_, summaries_}) {
        table->setSortingEnabled(true);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
        // A row a line: a text too long is elided, not wrapped into a row
        // twice as high, so that a small screen shows rows enough.
        table->setWordWrap(false);
        // Rows are made as short as the header allows, then the minimum height fits the header,
        // ROWS_AT_LEAST rows and the frame at both edges.
        table->verticalHeader()->setDefaultSectionSize(table->verticalHeader()->minimumSectionSize());
        table->setMinimumHeight(table->horizontalHeader()->sizeHint().height()
            + ROWS_AT_LEAST * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth());
        // Tab goes on to the next control, not the next cell.
        table->setTabKeyNavigation(false);
        // No row is chosen by the keyboard's coming: the first Down chooses
        // the first row, where Qt would choose it on the way in, unheard,
        // and Down would go on to the second.
        table->setCurrentIndex({});
    }
    // The text takes the room left; where there is too little, the times
    // give it up, showing their end.
    episodeColumns_ = new ColumnFitter(episodes_, 1, {2, 3});
    summaryColumns_ = new ColumnFitter(summaries_, 1, {3, 4});
    auto *times = new TimeOfDayFirst(this);
    // Only the time columns elide from the left: raised and cleared in the episodes, first raised
    // and last cleared in the summary.
    for (const int column : {2, 3})
        episodes_->setItemDelegateForColumn(column, times);
    for (const int column : {3, 4})
        summaries_->setItemDelegateForColumn(column, times);
    // In the grid's order, as --history sums up; Qt's first sort is descending.
    summaries_->sortByColumn(0, Qt::AscendingOrder);
    tabs->addTab(episodesPage, tr("&Episodes"));
    tabs->addTab(summaries_, tr("S&ummary"));
    tabs->setAccessibleName(tr("Episodes and summary"));
    episodesPage->setAccessibleName(tr("Episodes"));
    splitter->addWidget(tabs);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *copy = new QPushButton(tr("&Copy as --history lines"), this);
    layout->addWidget(copy);
    connect(
        copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(historyLines()); });

    // refreshSoon starts this single-shot timer only while it is idle, so a burst of changes ends
    // in one refresh; refresh() stops it, which cancels a pending refresh when a direct one comes
    // first.
    listsDue_ = new QTimer(this);
    listsDue_->setSingleShot(true);
    listsDue_->setInterval(LIST_DELAY_MS);
    connect(listsDue_, &QTimer::timeout, this, &HistoryPane::refresh);
    connect(shownError_, &QComboBox::currentIndexChanged, this, [this] {
        // Another error needs the episode list rebuilt whole, because rows were made only for the
        // error shown before; relistAll forces that rebuild and fillLists does it at once.
        relistAll();
        fillLists();
    });
    connect(episodeOrder_, &QComboBox::currentIndexChanged, this, &HistoryPane::sortEpisodes);
    // Called once here so the list starts in the box's first order, time raised.
    sortEpisodes();
    // A heading clicked sorts too: the box says so where it offers that order.
    connect(episodes_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
        [this](int column, Qt::SortOrder order) {
            // Blocked so that setting the box does not call sortEpisodes and sort a second time.
            const QSignalBlocker quiet(episodeOrder_);
            const auto offered = [&] {
                if (column == 2 && order == Qt::AscendingOrder)
                    return EpisodeOrder::ByRaise;
                if (column == 4 && order == Qt::DescendingOrder)
                    return EpisodeOrder::LongestFirst;
                return EpisodeOrder::ByBit;
            }();
            // The box offers Bit only as column 0 ascending. Any sort it does not offer, such as
            // column 1 or column 2 descending, sets the box to -1, which shows no choice.
            const bool same = offered != EpisodeOrder::ByBit || (column == 0 && order == Qt::AscendingOrder);
            episodeOrder_->setCurrentIndex(same ? episodeOrder_->findData(int(offered)) : -1);
        });
    // The row the keyboard comes to is chosen.
    connect(episodes_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The check ends what would be a loop: selectRow makes the row current again, and by then
        // it is already selected. The item check skips an invalid row.
        if (const QTableWidgetItem *item = episodes_->item(row, 0); item && !item->isSelected())
            episodes_->selectRow(row);
    });
    connect(episodes_, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem *> chosen = episodes_->selectedItems();
        if (!chosen.isEmpty())
            lanes_->setCursor(episodes_->item(chosen.front()->row(), 2)->data(Qt::UserRole).toLongLong());
    });
}

HistoryPane::~HistoryPane() = default;

void HistoryPane::restart()
{
    record_ = std::make_unique<HistoryRecord>();
    auto *old = lanes_;
    lanes_ = new HistoryLanes(*record_, old->parentWidget());
    // In the old one's place in the keyboard's order.
    QWidget::setTabOrder(old, lanes_);
    // The layout hands back the old widget's item, which is ours to delete.
    delete old->parentWidget()->layout()->replaceWidget(old, lanes_);
    delete old;
    attachLanes();
    // relistAll sets listed_ to -1, which never equals a change count, so refresh() rebuilds both
    // lists from the empty record.
    relistAll();
    moment_->clear();
    refresh();
}

void HistoryPane::attachLanes()
{
    // A cursor moved shows its moment and speaks it; a cursor focused only speaks it.
    connect(lanes_, &HistoryLanes::cursorMoved, this, &HistoryPane::showMoment);
    connect(lanes_, &HistoryLanes::cursorFocused, this, [this](qint64 at) { speak(momentText(at)); });
    // The lanes get the episode list's headings and row texts, so the accessible table reads as
    // the list does.
    lanes_->setEpisodeTexts(
        episodeHeadings(), [this](const HistoryRecord::Span &span) { return episodeTexts(span); });
}

QStringList HistoryPane::episodeHeadings()
{
    return {tr("Bit"), tr("Text"), tr("Raised"), tr("Cleared"), tr("Duration")};
}

QStringList HistoryPane::episodeTexts(const HistoryRecord::Span &span) const
{
    // With no text defined for the bit, WindowTexts::noText() stands in; a span still active gets
    // an empty cleared cell.
    const ActiveError error = activeError(span.bit, definitions_);
    return {QString::number(span.bit),
        error.text ? QString::fromStdString(*error.text) : WindowTexts::noText(), timeText(span.raised),
        span.cleared ? timeText(*span.cleared) : QString(), durationText(span, error)};
}

void HistoryPane::setDefinitions(const ErrorDefinitions &definitions)
{
    definitions_ = definitions;
    // Every row's text comes from the definitions, so both lists are rebuilt. offeredBits_ is
    // reset so the box's items are reworded even when the same bits are present.
    relistAll();
    offeredBits_.reset(); // their texts
    refresh();
}

void HistoryPane::refresh()
{
    // A pending delayed refresh would only repeat this one, so it is stopped.
    listsDue_->stop();
    lanes_->recordChanged();
    // listed_ is the change count at the last fill; the same count means the lists are current.
    if (listed_ != record_->changes())
        fillLists();
}

void HistoryPane::refreshSoon()
{
    lanes_->recordChanged();
    // A running timer is left alone, so the lists lag at most LIST_DELAY_MS behind the first
    // change of a burst, not the last.
    if (listed_ != record_->changes() && !listsDue_->isActive())
        listsDue_->start();
}

void HistoryPane::relistAll()
{
    // -1 differs from every count, so the next refresh fills. An empty spansListed_ makes that
    // fill rebuild the episodes, and the open rows belong to rows about to be removed.
    listed_ = std::size_t(-1);
    spansListed_.reset();
    openRows_.clear();
}

void HistoryPane::fillLists()
{
    // Recorded first, so the count matches what is about to be listed.
    listed_ = record_->changes();
    // The episode list's signals are blocked, so rows added or changed do not set off the
    // selection handlers that move the cursor.
    const QSignalBlocker quiet(episodes_);
    for (QTableWidget *table : {episodes_, summaries_})
        table->setSortingEnabled(false);
    // The summary is small and is rebuilt whole at each fill.
    summaries_->setRowCount(0);
    const auto textOf = [this](int bit) {
        const ActiveError error = activeError(bit, definitions_);
        return error.text ? QString::fromStdString(*error.text) : WindowTexts::noText();
    };
    fillShownErrors();
    // Episodes are only added, and cleared once: a live source's changes
    // add rows and finish those still active, where a refill of a day's
    // 10^4 rows would hold up the window.
    const std::vector<HistoryRecord::Span> &spans = record_->spans();
    // With no count yet, the list is cleared and the column fitter starts over.
    if (!spansListed_) {
        episodes_->setRowCount(0);
        episodeColumns_->restart();
        spansListed_ = 0;
    }
    // Rows still open get only their growing duration key. Those whose spans have cleared since
    // get their cleared text, duration and keys, and are no longer tracked. Items are held by
    // pointer, so their rows' places after sorting do not matter.
    for (auto open = openRows_.begin(); open != openRows_.end();) {
        const HistoryRecord::Span &span = spans[open->span];
        if (!span.cleared) {
            // Longest first weighs it by its length so far, as the summary does.
            open->duration->setData(Qt::UserRole, qint64(record_->last() - span.from));
            ++open;
            continue;
        }
        open->cleared->setText(timeText(*span.cleared));
        open->cleared->setData(Qt::UserRole, qint64(span.to.value_or(INT64_MAX)));
        open->duration->setText(durationText(span, activeError(span.bit, definitions_)));
        open->duration->setData(Qt::UserRole, qint64(span.duration.amount));
        episodeColumns_->consider(3, open->cleared->text());
        episodeColumns_->consider(4, open->duration->text());
        // erase hands back the next entry, so the loop goes on without skipping one.
        open = openRows_.erase(open);
    }
    // -1 lists every span and a bit lists only its own; spansListed_ counts both kinds, so a span
    // skipped here is listed only after a relist.
    const int shown = shownError_->currentData().toInt();
    const auto listed = [shown](const HistoryRecord::Span &span) { return shown < 0 || span.bit == shown; };
    int row = episodes_->rowCount();
    // Rows grow by the number of new listed spans before filling from the old end. For example, 10
    // rows and 4 new spans, 3 of them listed, give 13 rows, filled at rows 10 to 12.
    episodes_->setRowCount(
        row + int(std::count_if(spans.begin() + std::ptrdiff_t(*spansListed_), spans.end(), listed)));
    for (std::size_t index = *spansListed_; index < spans.size(); ++index) {
        const HistoryRecord::Span &span = spans[index];
        if (!listed(span))
            continue;
        const QStringList texts = episodeTexts(span);
        for (int column = 0; column < texts.size(); ++column)
            episodeColumns_->consider(column, texts[column]);
        episodes_->setItem(row, 0, new SortedItem(texts[0], span.bit));
        episodes_->setItem(row, 1, new QTableWidgetItem(texts[1]));
        episodes_->setItem(row, 2, new SortedItem(texts[2], span.from));
        // A span still active gets INT64_MAX, so it sorts after every cleared one.
        auto *cleared = new SortedItem(texts[3], span.to.value_or(INT64_MAX));
        episodes_->setItem(row, 3, cleared);
        auto *duration =
            new SortedItem(texts[4], span.cleared ? span.duration.amount : record_->last() - span.from);
        episodes_->setItem(row, 4, duration);
        // Only the cleared and duration items change later, so only those are kept.
        if (!span.cleared)
            openRows_.push_back({index, cleared, duration});
        ++row;
    }
    // Every span now counts as seen, whether listed or not.
    spansListed_ = spans.size();
    episodeColumns_->fit();
    const std::vector<ErrorSummary> summaries = record_->summaries();
    summaries_->setRowCount(int(summaries.size()));
    summaryColumns_->restart();
    row = 0;
    for (const ErrorSummary &summary : summaries) {
        summaries_->setItem(row, 0, new SortedItem(QString::number(summary.bit), summary.bit));
        summaries_->setItem(row, 1, new QTableWidgetItem(textOf(summary.bit)));
        summaries_->setItem(
            row, 2, new SortedItem(QString::number(summary.episodes), qint64(summary.episodes)));
        summaries_->setItem(row, 3,
            new SortedItem(timeText(summary.firstRaised), HistoryRecord::position(summary.firstRaised)));
        // With no clear, the cell reads "still active" and sorts last; when the error was cleared
        // but is active again, the last clear's time carries that note.
        summaries_->setItem(row, 4,
            new SortedItem(!summary.lastCleared ? tr("still active")
                    : summary.stillActive       ? tr("%1, still active").arg(timeText(*summary.lastCleared))
                                                : timeText(*summary.lastCleared),
                summary.lastCleared ? HistoryRecord::position(*summary.lastCleared) : INT64_MAX));
        summaries_->setItem(row, 5, new SortedItem(spanText(summary.total), summary.total.amount));
        summaries_->setItem(row, 6, new SortedItem(spanText(summary.longest), summary.longest.amount));
        for (int column = 0; column < summaries_->columnCount(); ++column)
            summaryColumns_->consider(column, summaries_->item(row, column)->text());
        ++row;
    }
    summaryColumns_->fit();
    // Turning sorting back on re-sorts each list by its current sort column and order.
    for (QTableWidget *table : {episodes_, summaries_})
        table->setSortingEnabled(true);
}

void HistoryPane::fillShownErrors()
{
    std::uint32_t bits = 0;
    for (const HistoryRecord::Span &span : record_->spans())
        bits |= std::uint32_t{1} << span.bit;
    // With the same errors as before, the box keeps its items and its choice.
    if (bits == offeredBits_)
        return;
    offeredBits_ = bits;
    // Blocked so that rebuilding the items does not fire currentIndexChanged, whose handler would
    // relist and refill in the middle of a fill.
    const QSignalBlocker quiet(shownError_);
    const int chosen = shownError_->currentData().toInt();
    // Item 0, All errors, is kept.
    while (shownError_->count() > 1)
        shownError_->removeItem(1);
    for (int bit = 0; bit < 32; ++bit) {
        if ((bits >> bit & 1) == 0)
            continue;
        const ActiveError error = activeError(bit, definitions_);
        shownError_->addItem(
            tr("Bit %1: %2", "an error the episode list is narrowed to")
                .arg(bit)
                .arg(error.text ? QString::fromStdString(*error.text) : WindowTexts::noText()),
            bit);
    }
    // The earlier choice is found again by its bit; if that bit is gone, findData's -1 becomes 0,
    // All errors.
    shownError_->setCurrentIndex(std::max(0, shownError_->findData(chosen)));
}

void HistoryPane::sortEpisodes()
{
    // Each order is a column and a direction, the same pairs the heading handler maps back to the
    // box.
    switch (EpisodeOrder(episodeOrder_->currentData().toInt())) {
    case EpisodeOrder::ByRaise: episodes_->sortByColumn(2, Qt::AscendingOrder); break;
    case EpisodeOrder::LongestFirst: episodes_->sortByColumn(4, Qt::DescendingOrder); break;
    case EpisodeOrder::ByBit: episodes_->sortByColumn(0, Qt::AscendingOrder); break;
    }
}

QString HistoryPane::historyLines() const
{
    // In the order they happened, as the terminal told them.
    struct Change {
        // A raisedOrder or clearedOrder is the record's change count when that change came, so
        // sorting by it puts the raises and clears of every bit back in the order they arrived.
        std::size_t order;
        HistoryEpisode episode;
    };
    std::vector<Change> changes;
    for (const HistoryRecord::Span &span : record_->spans()) {
        changes.push_back({span.raisedOrder,
            HistoryEpisode{HistoryEpisode::Change::Raised, span.bit, span.raised, span.raised, {}}});
        if (span.cleared)
            changes.push_back({span.clearedOrder,
                HistoryEpisode{
                    HistoryEpisode::Change::Cleared, span.bit, *span.cleared, span.raised, span.duration}});
    }
    std::sort(
        changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.order < b.order; });
    std::string lines;
    for (const Change &change : changes)
        plainOutput().appendEpisode(lines, {}, change.episode, activeError(change.episode.bit, definitions_));
    // The summaries come after all of the episode lines.
    for (const ErrorSummary &summary : record_->summaries())
        plainOutput().appendSummary(lines, {}, summary, activeError(summary.bit, definitions_));
    return QString::fromStdString(lines);
}

QString HistoryPane::spokenMoment() const
{
    // Empty until something has been spoken.
    return announcer_ ? announcer_->text() : QString();
}

QString HistoryPane::momentText(qint64 at) const
{
    // A log without times has line positions; otherwise at is read as milliseconds since the epoch
    // and shown in local time.
    const QString moment = record_->inLines()
        ? tr("line %1").arg(at)
        : QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return tr("%1: %2", "the cursor's moment, then the code")
        .arg(moment, QString::asprintf("%08X", unsigned(record_->codeAt(at))));
}

void HistoryPane::backToLive()
{
    lanes_->followEnd();
    moment_->clear();
    lanes_->setAccessibleDescription({});
}

void HistoryPane::showMoment(qint64 at)
{
    // The signal's code and the shown text both come from codeAt at the same moment, so they
    // agree.
    const quint32 code = record_->codeAt(at);
    const QString text = momentText(at);
    moment_->setText(text);
    lanes_->setAccessibleDescription(text);
    // Spoken where the focus is not moved: the field's summary follows.
    speak(text);
    emit cursorCode(code, at);
}

void HistoryPane::speak(const QString &text)
{
    // Made only on first use.
    if (!announcer_)
        announcer_ = Announcer::create(this);
    announcer_->announce(text);
}
