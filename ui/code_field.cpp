#include "code_field.h"

#include "design_fonts.h"
#include "error_code_decoder.h"
#include "window_texts.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QStyleFactory>
#include <QValidator>

#include <algorithm>

namespace {

bool isTypedCharacter(const QKeyEvent &event)
{
    // Only Ctrl and Ctrl+Shift make a key an editing command (Ctrl+V must stay
    // a paste), as in Qt's own input rule. A character typed with Alt, Meta or
    // AltGr (Ctrl+Alt on Windows) is still typed text.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Qt's mask letter N also admits non-ASCII letters; an edit that brings one
// in (a paste, a drop) is undone whole.
class AsciiLetterOrDigitValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int & /*pos*/) const override
    {
        return std::all_of(input.begin(), input.end(), isAsciiLetterOrDigit) ? Acceptable : Invalid;
    }
};

int keyFor(QChar character)
{
    const char16_t c = character.toUpper().unicode();
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
        return c; // Qt::Key_0 ... Qt::Key_Z share the ASCII codes
    return Qt::Key_unknown;
}

} // namespace

CodeField::CodeField(QWidget *parent) : QLineEdit(parent)
{
    // Composed input would bypass the key filter; a hex code needs none.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMask(QStringLiteral("NNNNNNNN;0"));
    // Eight digits at a 6-pixel pitch, as in the design's font, with room
    // for the cursor at either end.
    setFont(DesignFonts::code(10));
    // The design's square, sunken edit box. Fusion's rounded, antialiased
    // frame also cost more than a third of a keystroke's repaint.
    if (QStyle *classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(this);
        setStyle(classic);
    }
    // Filling its background makes the field opaque, so a keystroke does not
    // repaint the window behind it.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    // QLineEdit's own margins would leave too little room for eight digits.
    setTextMargins(-2, 0, -2, 0);
    setValidator(new AsciiLetterOrDigitValidator(this));
    // The blanks already show: typing "0" over one of them is no change.
    lastShownText_ = shownText();
    connect(this, &QLineEdit::textChanged, this, &CodeField::onTextChanged);
}

void CodeField::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Y redoes, as Ctrl+Shift+Z does; Qt binds it on Windows only.
    if (event->key() == Qt::Key_Y && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        if (!isReadOnly())
            redo();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (!isTypedCharacter(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A key like a space or '-' would be dropped by the mask without moving
    // the cursor, so the filtered character is entered as a new key event.
    const QString text = event->text();
    QChar key = text.size() == 1 ? text.front() : QChar(QChar::ReplacementCharacter);
    if (key.unicode() >= 0x80 || !isHexDigit(char(key.unicode())))
        key = u'0';
    // Entered as plain typing: a modifier left on it could make the field
    // read the key as a command.
    QKeyEvent typed(QEvent::KeyPress, keyFor(key), Qt::NoModifier, QString(key), event->isAutoRepeat(),
        ushort(event->count()));
    QLineEdit::keyPressEvent(&typed);
    event->setAccepted(typed.isAccepted());
}

void CodeField::focusInEvent(QFocusEvent *event)
{
    // QLineEdit moves the caret to the first position here, before Qt tells
    // assistive tools of the focus; Orca takes that caret move for the focus
    // change and then says nothing of the field. The window moves it after.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        QFocusEvent withoutCaretMove(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&withoutCaretMove);
        return;
    }
    QLineEdit::focusInEvent(event);
}

void CodeField::placeCaretAfterTab()
{
    // Where QLineEdit puts it for a mask: the first position.
    setCursorPosition(0);
}

void CodeField::typeKey(QKeyEvent *event)
{
    const int positions = int(shownText().size());
    if (cursorPosition() >= positions)
        setCursorPosition(positions - 1);
    QCoreApplication::sendEvent(this, event);
}

void CodeField::mouseReleaseEvent(QMouseEvent *event)
{
    // X11's primary selection, pasted with the middle button.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()
        && !isReadOnly() && rect().contains(event->position().toPoint())) {
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CodeField::dragEnterEvent(QDragEnterEvent *event)
{
    // Files are the window's to open, never text to paste.
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void CodeField::dropEvent(QDropEvent *event)
{
    if (isReadOnly() || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    pasteText(event->mimeData()->text());
}

void CodeField::setDigit(int position, QChar digit)
{
    const int cursor = cursorPosition();
    setSelection(position, 1);
    insert(QString(digit));
    setCursorPosition(cursor);
}

void CodeField::replaceCode(const QString &code)
{
    const int cursor = cursorPosition();
    selectAll();
    insert(code);
    setCursorPosition(cursor);
}

void CodeField::pasteFrom(QClipboard::Mode mode)
{
    pasteText(QGuiApplication::clipboard()->text(mode));
}

void CodeField::pasteText(const QString &text)
{
    const PastedCode pasted = readPastedCode(text.toStdString());
    switch (pasted.kind) {
    case PastedCode::Kind::Nothing: break;
    case PastedCode::Kind::Refused: emit pasteRefused(WindowTexts::pasteRefused(pasted)); break;
    case PastedCode::Kind::Code:
        // As one edit, so that Ctrl+Z brings back the code from before.
        selectAll();
        insert(QString::fromStdString(pasted.text));
        break;
    case PastedCode::Kind::Letters: insert(QString::fromStdString(pasted.text)); break;
    }
}

QMenu *CodeField::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    // Qt 6.4 names none of its entries: Paste is known by QLineEdit's own
    // words for it, in any language, ahead of its shortcut.
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) != paste)
            continue;
        action->setObjectName(QStringLiteral("edit-paste"));
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
    }
    return menu;
}

void CodeField::setCode(const QString &text)
{
    // QLineEdit::setText() bypasses the validator and lets control characters in.
    QString kept;
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept), isAsciiLetterOrDigit);
    QLineEdit::setText(kept);
}

void CodeField::onTextChanged()
{
    const QString shown = shownText();
    if (shown == lastShownText_)
        return;
    lastShownText_ = shown;
    emit shownTextChanged(shown);
}
