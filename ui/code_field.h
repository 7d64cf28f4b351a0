#pragma once

#include <QClipboard>
#include <QLineEdit>

class QMenu;

// The error code's entry field: eight positions, each an ASCII letter or
// digit, with a blank that shows as "0" (input mask "NNNNNNNN;0"). A typed
// character that is not a hexadecimal digit enters "0" at the cursor.
// Changes are announced by what the field shows, because QLineEdit::text()
// drops every "0" when "0" is the blank.
//
// Text that arrives whole (a paste by key, menu or middle click, a drop, an
// assistive tool) is read as one code, never mixed with the digits around
// the cursor: a code of 1 to 8 hexadecimal digits replaces the field's code
// (AB is 000000AB); letters and digits that are no code, such as a G, go in
// at the cursor as typed text would, and make the code undecodable until a
// digit is typed over them; anything else is refused, and pasteRefused says
// why.
class CodeField : public QLineEdit {
    Q_OBJECT

public:
    explicit CodeField(QWidget *parent = nullptr);

    void pasteText(const QString &text);
    // A program's own edits, each one step for Ctrl+Z, the cursor kept: one
    // position's digit, or the whole code.
    void setDigit(int position, QChar digit);
    void replaceCode(const QString &code);
    void pasteFrom(QClipboard::Mode mode);
    // QLineEdit's own menu, whose Paste takes the same road.
    [[nodiscard]] QMenu *createContextMenu();

    // Sets the code as the program gives it: only ASCII letters and digits
    // are kept, as typing and pasting keep them.
    void setCode(const QString &text);
    // One character per position, blanks included.
    [[nodiscard]] QString shownText() const { return displayText(); }

    // Where Tab and Shift+Tab put the caret, called once the focus change
    // has been announced (see focusInEvent()).
    void placeCaretAfterTab();
    // A key typed while the focus was elsewhere (on a cell), typed here; a
    // caret past the last position, where a digit would be lost, types it
    // on the last one.
    void typeKey(QKeyEvent *event);

signals:
    // Only when the shown text differs from before: putting in the text the
    // field already shows is no change.
    void shownTextChanged(const QString &shownText);
    // A whole paste was not taken; why, in a sentence.
    void pasteRefused(const QString &why);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onTextChanged();

    QString lastShownText_;
};
