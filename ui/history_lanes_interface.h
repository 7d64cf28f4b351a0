#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

class HistoryLanes;

// The lanes as a screen reader reads them: a table of the episodes, a row
// each in the order they were raised, under the episode list's headings;
// the rows active at the cursor's moment are the selected ones, and a row
// selected moves the cursor to its raise. Its cells are made when asked
// for and live as long as the table.
class HistoryLanesInterface : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit HistoryLanesInterface(HistoryLanes *lanes);
    ~HistoryLanesInterface() override;

    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleInterface: the headings first, then the rows' cells.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString rowDescription(int /*row*/) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int /*column*/) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int /*column*/) override { return false; }
    bool unselectRow(int /*row*/) override { return false; }
    bool unselectColumn(int /*column*/) override { return false; }
    // Rows are only added, and a cell asks for its texts when read.
    void modelChange(QAccessibleTableModelChangeEvent * /*event*/) override { }

    [[nodiscard]] HistoryLanes *lanes() const;

private:
    mutable QHash<int, QAccessible::Id> cells_; // by child index
};
