#pragma once

#include <QLineEdit>

// The error code's entry field: eight positions, each an ASCII letter or
// digit, with a blank that shows as "0" (input mask "NNNNNNNN;0"). A typed
// character that is not a hexadecimal digit enters "0"; a paste is taken as
// it is, so that a letter beyond F can still arrive. Changes are announced by
// what the field shows, because QLineEdit::text() drops every "0" when "0"
// is the blank.
class CodeField : public QLineEdit {
    Q_OBJECT

public:
    explicit CodeField(QWidget *parent = nullptr);

    // Keeps only ASCII letters and digits, as typing and pasting do.
    void setText(const QString &text);
    // One character per position, blanks included.
    [[nodiscard]] QString shownText() const { return displayText(); }

signals:
    // Only when the shown text differs from before: putting in the text the
    // field already shows is no change.
    void shownTextChanged(const QString &shownText);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onTextChanged();

    QString lastShownText_;
};
