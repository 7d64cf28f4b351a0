#pragma once

#include <QAccessibleInterface>

// An accessible object with no children of its own, as a table's cell or a
// tab is: what it is, not what it holds, is left to the subclass.
class AccessibleLeaf : public QAccessibleInterface {
public:
    QAccessibleInterface *child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface * /*child*/) const override { return -1; }
    QAccessibleInterface *childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
};
