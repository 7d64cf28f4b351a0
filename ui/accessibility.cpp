/*
 * Gives screen readers custom interfaces for the code field, the announcer, the error grid, the
 * history lanes and tab bars, through one factory that install() registers with Qt. The code
 * field's interface answers text and selection queries from its shown text and passes edits to the
 * field. The announcer's name is its latest text. The grid's interface hides caption labels and
 * windows from its children.
 */
#include "accessibility.h"

#include "announcer.h"
#include "cell_label.h"
#include "code_field.h"
#include "error_grid.h"
#include "history_lanes.h"
#include "history_lanes_interface.h"
#include "tab_bar_interface.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTabBar>

#include <algorithm>

namespace Accessibility {
namespace {

// The code field, read as shown: QLineEdit's own interface reports text(),
// which drops every "0" when "0" is the mask's blank.
class CodeFieldInterface : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit CodeFieldInterface(CodeField *field) : QAccessibleWidget(field, QAccessible::EditableText) { }

    // Qt finds the text and editable-text interfaces only through this cast; every other type goes
    // to the base.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        // Only the value is the shown text; name, description and the rest come from the widget.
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
        // A line edit has at most one selection, so any index but 0 reports the empty range 0..0.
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
        // QLineEdit takes a start and a length: offsets 2 to 5 select 3 characters from 2.
        field()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    // In screen coordinates, from where the field draws its cursor: the text
    // may be scrolled, and the cursor knows by how much.
    QRect characterRect(int offset) const override
    {
        const QString text = shown();
        // Offsets outside the shown text have no rectangle.
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics(field()->font());
        // QLineEdit pads the cursor's rectangle evenly on both sides.
        const QRect cursor = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The cursor's centre minus the advance up to the cursor gives where the text begins on
        // screen. With a cursor at x 40, width 2, position 3 and 7-pixel characters, offset 1
        // lands at 41 + 7 - 21 = 27.
        const int x = cursor.x() + cursor.width() / 2 + metrics.horizontalAdvance(text.left(offset))
            - metrics.horizontalAdvance(text.left(field()->cursorPosition()));
        const QRect local(x, cursor.y(), metrics.horizontalAdvance(text.at(offset)), cursor.height());
        return {field()->mapToGlobal(local.topLeft()), local.size()};
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = field()->mapFromGlobal(point);
        if (!field()->rect().contains(local))
            return -1;
        // A point past the last character reports the last one; with empty text the minimum is -1.
        return std::min(field()->cursorPositionAt(local), characterCount() - 1);
    }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override { }
    // One run without attributes over the whole text: an empty run makes
    // Orca read the value one character short.
    QString attributes(int /*offset*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // QAccessibleEditableTextInterface: text set by an assistive tool is a
    // paste; deleting blanks positions as the Delete key does.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // The range is selected first, so that deleting or pasting acts on it.
        field()->setSelection(startOffset, endOffset - startOffset);
        if (text.isEmpty())
            field()->del();
        else
            field()->pasteText(text);
    }

private:
    // The factory builds this interface only for CodeField objects, so the cast holds.
    CodeField *field() const { return static_cast<CodeField *>(widget()); }
    QString shown() const { return field()->shownText(); }
};

// Spoken when shown; never painted, and the focus stays where it is.
class AnnouncerInterface : public QAccessibleWidget {
public:
    explicit AnnouncerInterface(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        // The name is whatever announce() stored last; other texts are the widget's.
        return type == QAccessible::Name ? static_cast<Announcer *>(widget())->text()
                                         : QAccessibleWidget::text(type);
    }
};

// The grid lists the cells but not their captions: each caption's text is
// already its cell's name.
class GridInterface : public QAccessibleWidget {
public:
    explicit GridInterface(ErrorGrid *grid) : QAccessibleWidget(grid, QAccessible::Pane) { }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = children();
        // An index out of range gives null.
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index))
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // An object that is not a listed child gives -1.
        return child ? int(children().indexOf(child->object())) : -1;
    }

private:
    QList<QWidget *> children() const
    {
        QList<QWidget *> list;
        for (QObject *object : widget()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            // Captions and top-level windows are left out, so indices count only the remaining
            // child widgets.
            if (child && !child->isWindow() && !qobject_cast<CellLabel *>(child))
                list << child;
        }
        return list;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt offers each class name of the object's hierarchy, most derived first; null lets it try
    // the next name or fall back to its own interfaces.
    if (className == QLatin1String("CodeField"))
        return new CodeFieldInterface(static_cast<CodeField *>(object));
    if (className == QLatin1String("Announcer"))
        return new AnnouncerInterface(static_cast<Announcer *>(object));
    if (className == QLatin1String("ErrorGrid"))
        return new GridInterface(static_cast<ErrorGrid *>(object));
    if (className == QLatin1String("HistoryLanes"))
        return new HistoryLanesInterface(static_cast<HistoryLanes *>(object));
    if (className == QLatin1String("QTabBar"))
        return new TabBarInterface(static_cast<QTabBar *>(object));
    return nullptr;
}

} // namespace

void install()
{
    // The static is initialised once, so the factory is registered a single time however often
    // install() runs.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Accessibility
