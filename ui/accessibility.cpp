#include "accessibility.h"

#include "cell_label.h"
#include "error_shape.h"
#include "main_window.h"
#include "mask_edit.h"

#include <QAccessibleWidget>

namespace Accessibility {
namespace {

EventObserver &observer()
{
    static EventObserver instance;
    return instance;
}

class CellInterface : public QAccessibleWidget {
public:
    explicit CellInterface(ErrorShape *cell) : QAccessibleWidget(cell, QAccessible::CheckBox) { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = static_cast<ErrorShape *>(widget())->brushColor() == QColor(CELL_ON_COLOR);
        return state;
    }
};

// The code field, read as shown: QLineEdit's own interface reports text(),
// which drops every "0" when "0" is the mask's blank.
class CodeFieldInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CodeFieldInterface(MaskEdit *field) : QAccessibleWidget(field, QAccessible::EditableText) { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Value ? shown() : QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        return state;
    }

    // QAccessibleTextInterface, over the shown text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = field()->selectionEnd();
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int /*selectionIndex*/) override { field()->deselect(); }
    void setSelection(int /*selectionIndex*/, int startOffset, int endOffset) override
    {
        field()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint & /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override { }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    MaskEdit *field() const { return static_cast<MaskEdit *>(widget()); }
    QString shown() const { return field()->shownText(); }
};

// The grid's panel lists the cells but not their labels: each label's text
// is already its cell's name.
class PanelInterface : public QAccessibleWidget {
public:
    explicit PanelInterface(QWidget *panel) : QAccessibleWidget(panel, QAccessible::Pane) { }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index))
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(children().indexOf(child->object())) : -1;
    }

private:
    QList<QWidget *> children() const
    {
        QList<QWidget *> list;
        for (QObject *object : widget()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (child && !child->isWindow() && !qobject_cast<CellLabel *>(child))
                list << child;
        }
        return list;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ErrorShape"))
        return new CellInterface(static_cast<ErrorShape *>(object));
    if (className == QLatin1String("MaskEdit"))
        return new CodeFieldInterface(static_cast<MaskEdit *>(object));
    if (object->objectName() == QLatin1String("Panel13") && object->isWidgetType())
        return new PanelInterface(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void cellStateChanged(ErrorShape *cell)
{
    // Without a listener Qt would still build and cache the cell's interface,
    // on the keystroke's path, only to drop the event.
    if (!observer() && !QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(cell, changed);
    if (observer())
        observer()(&event);
    QAccessible::updateAccessibility(&event);
}

void setEventObserver(EventObserver newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace Accessibility
