/*
 * Presents HistoryLanes to assistive tools as a table: one row per episode in the record's order,
 * one column per heading, and the headings as a leading row -1. Child index i stands for row i /
 * columns - 1 and column i % columns, and back. Cells are made on first request, registered with
 * QAccessible, and their ids kept in cells_ until the destructor deletes them. A cell keeps only
 * its lanes pointer and its indexes, and asks the lanes each time. Rows are selected when their
 * episode is active at the cursor; selecting a row moves the cursor to its start.
 */
#include "history_lanes_interface.h"

#include "accessible_leaf.h"

#include "history_lanes.h"

#include <QPointer>

namespace {

// A heading (row -1) or an episode's cell. It holds no text of its own: the
// record may have cleared the episode since it was made.
class LaneCell : public AccessibleLeaf, public QAccessibleTableCellInterface {
public:
    LaneCell(HistoryLanes *lanes, int row, int column) : lanes_(lanes), row_(row), column_(column) { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }

    bool isValid() const override
    {
        // Only the upper bounds are checked, so row -1 counts as a heading. A cell turns invalid
        // once its lanes are gone or the record or headings no longer reach its indexes.
        return lanes_ && row_ < int(lanes_->record().spans().size())
            && column_ < int(lanes_->episodeHeadings().size());
    }
    // A cell stands for no QObject of its own.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return table() ? table()->window() : nullptr; }
    QAccessibleInterface *parent() const override { return table(); }

    QString text(QAccessible::Text type) const override
    {
        if (type != QAccessible::Name || !isValid())
            return {};
        // value() gives an empty string for a column the texts do not reach.
        return row_ < 0 ? lanes_->episodeHeadings().value(column_)
                        : lanes_->episodeTexts(row_).value(column_);
    }
    void setText(QAccessible::Text /*type*/, const QString & /*text*/) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // A heading has no place of its own: the lanes are under it.
        const QRect local = row_ < 0 ? lanes_->rect() : lanes_->episodeRect(row_);
        // Made global, because assistive tools work in screen coordinates; an episode out of view
        // gives an empty rect.
        return local.isEmpty() ? QRect() : QRect(lanes_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (row_ >= 0) {
            state.selectable = true;
            // Selection means the episode is active at the cursor.
            state.selected = lanes_->isAtCursor(row_);
        }
        // An episode scrolled out of view is marked invisible.
        if (rect().isEmpty())
            state.invisible = true;
        return state;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return row_ >= 0 && isValid() && lanes_->isAtCursor(row_); }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        if (row_ < 0 || !table())
            return {};
        // A column's heading is the table's child at the same index as the column, in row -1.
        return {table()->child(column_)};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override
    {
        // QPointer goes null when the lanes are destroyed, so no interface is asked for a dead
        // widget.
        return lanes_ ? QAccessible::queryAccessibleInterface(lanes_.data()) : nullptr;
    }

private:
    QPointer<HistoryLanes> lanes_;
    int row_;
    int column_;
};

} // namespace

HistoryLanesInterface::HistoryLanesInterface(HistoryLanes *lanes)
    : QAccessibleWidget(lanes, QAccessible::Table)
{
}

HistoryLanesInterface::~HistoryLanesInterface()
{
    // Deletes every cell registered by child().
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
}

HistoryLanes *HistoryLanesInterface::lanes() const
{
    return static_cast<HistoryLanes *>(widget());
}

void *HistoryLanesInterface::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int HistoryLanesInterface::columnCount() const
{
    return int(lanes()->episodeHeadings().size());
}

int HistoryLanesInterface::rowCount() const
{
    return int(lanes()->record().spans().size());
}

int HistoryLanesInterface::childCount() const
{
    // The headings count as a row: 3 episodes under 4 headings make 16 children, the first 4 of
    // them headings.
    return (rowCount() + 1) * columnCount();
}

QAccessibleInterface *HistoryLanesInterface::child(int index) const
{
    // With no columns childCount is 0, so this check keeps the division below from running on
    // zero.
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto made = cells_.constFind(index); made != cells_.cend())
        return QAccessible::accessibleInterface(*made);
    const int columns = columnCount();
    // With 4 columns, index 9 is row 1, column 1, and index 2 is the heading of column 2.
    auto *cell = new LaneCell(lanes(), index / columns - 1, index % columns);
    // Each index is registered once; later requests return the interface by its cached id.
    cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int HistoryLanesInterface::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || child->parent() != this)
        return -1;
    const QAccessibleTableCellInterface *cell =
        const_cast<QAccessibleInterface *>(child)->tableCellInterface();
    // The inverse of the mapping in child().
    return cell ? (cell->rowIndex() + 1) * columnCount() + cell->columnIndex() : -1;
}

QAccessibleInterface *HistoryLanesInterface::childAt(int x, int y) const
{
    // The episode drawn there, the last drawn on top.
    const QPoint local = lanes()->mapFromGlobal(QPoint(x, y));
    // Later episodes are painted over earlier ones, so the search runs from the last; a hit
    // returns the episode's first cell.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (lanes()->episodeRect(row).contains(local))
            return cellAt(row, 0);
    }
    return nullptr;
}

QAccessibleInterface *HistoryLanesInterface::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child((row + 1) * columnCount() + column);
}

QList<int> HistoryLanesInterface::selectedRows() const
{
    QList<int> rows;
    if (!lanes()->hasCursor())
        return rows;
    for (int row = 0; row < rowCount(); ++row) {
        if (lanes()->isAtCursor(row))
            rows << row;
    }
    return rows;
}

bool HistoryLanesInterface::isRowSelected(int row) const
{
    // isAtCursor is already false with no cursor or a row out of range.
    return lanes()->isAtCursor(row);
}

int HistoryLanesInterface::selectedCellCount() const
{
    // Every column of each selected row.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface *> HistoryLanesInterface::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (const int row : selectedRows()) {
        for (int column = 0; column < columnCount(); ++column)
            cells << cellAt(row, column);
    }
    return cells;
}

QString HistoryLanesInterface::columnDescription(int column) const
{
    return lanes()->episodeHeadings().value(column);
}

bool HistoryLanesInterface::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Moves the cursor to the episode's start, which selects this row and any other row active at
    // that moment, and emits cursorMoved.
    lanes()->setCursor(lanes()->record().spans()[std::size_t(row)].from);
    return true;
}
