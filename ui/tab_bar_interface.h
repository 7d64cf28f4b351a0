#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

class QTabBar;

// A tab bar as a screen reader reads it: its tabs alone, each by its name,
// "Summary, 2 of 2". Qt's own counts its two scroll buttons among the tabs,
// hidden or not, so that a screen reader said "2 of 4".
class TabBarInterface : public QAccessibleWidget {
public:
    explicit TabBarInterface(QTabBar *bar);
    ~TabBarInterface() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text type) const override;

    [[nodiscard]] QTabBar *bar() const;

private:
    mutable QHash<int, QAccessible::Id> tabs_; // by index
};
