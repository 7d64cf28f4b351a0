/*
 * Presents a QTabBar's tabs to screen readers as one child each, numbered as the bar numbers them.
 * TabBarInterface makes a TabInterface for an index the first time it is asked for, registers it
 * with QAccessible and keeps its id in tabs_, so later requests get the same object; the
 * destructor deletes every one it registered. Each TabInterface holds a guarded pointer to the bar
 * and its index, and reads name, tooltip, rectangle and state from the bar on each call, so it
 * reports itself invalid once the bar is gone or has fewer tabs.
 */
#include "tab_bar_interface.h"

#include "accessible_leaf.h"

#include <QPointer>
#include <QTabBar>

namespace {

// A tab's name: the one given to screen readers, else its text without the
// mnemonic's '&' ("&&" is an '&').
QString tabName(const QTabBar &bar, int index)
{
    // Without an accessible name the mnemonic is stripped: "Sa&ve && Load" gives "Save & Load",
    // and a lone '&' at the end is dropped.
    if (const QString name = bar.accessibleTabName(index); !name.isEmpty())
        return name;
    const QString text = bar.tabText(index);
    QString name;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) == u'&' && ++at == text.size())
            break;
        name += text.at(at);
    }
    return name;
}

class TabInterface : public AccessibleLeaf, public QAccessibleActionInterface {
public:
    TabInterface(QTabBar *bar, int index) : bar_(bar), index_(index) { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered; every other interface type gives null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    // The QPointer becomes null when the bar is destroyed, and a bar that lost tabs leaves higher
    // indices invalid.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    // The tab has no QObject of its own; it is reached through its parent, the bar's interface.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
    }
    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        switch (type) {
        case QAccessible::Name: return tabName(*bar_, index_);
        case QAccessible::Description: return bar_->tabToolTip(index_);
        default: return {};
        }
    }
    void setText(QAccessible::Text /*type*/, const QString & /*text*/) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = bar_->tabRect(index_);
        // tabRect is in the bar's coordinates while accessibility wants screen coordinates, so
        // only the corner is mapped and the size kept.
        return {bar_->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        state.selected = bar_->currentIndex() == index_;
        // Focused only when the tab is the current one and the bar itself holds the keyboard
        // focus.
        state.focused = state.selected && bar_->hasFocus();
        state.disabled = !bar_->isTabEnabled(index_);
        // A hidden bar hides all its tabs, whatever each tab's own visibility.
        state.invisible = !bar_->isTabVisible(index_) || !bar_->isVisible();
        return state;
    }

    // QAccessibleActionInterface: a tab is chosen by pressing it.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Pressing selects the tab by making it current; an invalid tab ignores it.
        if (name == pressAction() && isValid())
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString & /*name*/) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

} // namespace

TabBarInterface::TabBarInterface(QTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList)
{
}

TabBarInterface::~TabBarInterface()
{
    // Each tab interface was registered in child(), so each is deleted here through its id.
    for (const QAccessible::Id id : std::as_const(tabs_))
        QAccessible::deleteAccessibleInterface(id);
}

QTabBar *TabBarInterface::bar() const
{
    return static_cast<QTabBar *>(widget());
}

int TabBarInterface::childCount() const
{
    return bar()->count();
}

QAccessibleInterface *TabBarInterface::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // child() is const, which is why tabs_ is mutable: the cache fills while reading.
    if (const auto made = tabs_.constFind(index); made != tabs_.cend())
        return QAccessible::accessibleInterface(*made);
    auto *tab = new TabInterface(bar(), index);
    tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int TabBarInterface::indexOfChild(const QAccessibleInterface *child) const
{
    // Only tabs already made can be found; an interface made elsewhere gives -1.
    for (auto made = tabs_.cbegin(); made != tabs_.cend(); ++made) {
        if (QAccessible::accessibleInterface(made.value()) == child)
            return made.key();
    }
    return -1;
}

QAccessibleInterface *TabBarInterface::childAt(int x, int y) const
{
    // x and y are screen coordinates and tabAt wants the bar's own; a point off every tab gives -1
    // and so null.
    const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
}

QAccessibleInterface *TabBarInterface::focusChild() const
{
    // With the bar focused and no current tab, index -1 makes child() return null.
    return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
}

QString TabBarInterface::text(QAccessible::Text type) const
{
    // Unnamed, the bar is called after its current tab, as Qt's own is.
    if (type == QAccessible::Name && bar()->accessibleName().isEmpty() && bar()->currentIndex() >= 0)
        return tabName(*bar(), bar()->currentIndex());
    // A name set on the bar, and every other text, comes from QAccessibleWidget.
    return QAccessibleWidget::text(type);
}
