#pragma once

#include <QLineEdit>

#include <functional>

// A line edit whose every position holds an ASCII letter or digit, with a
// blank that shows as "0" (input mask "NNNNNNNN;0"). Typed
// characters pass a key filter first; changes are announced by what the
// field shows, because QLineEdit::text() drops every "0" when "0" is the
// blank.
class MaskEdit : public QLineEdit {
    Q_OBJECT

public:
    // May change the character about to be typed; it is then entered as typed.
    using KeyPressHandler = std::function<void(QChar &key)>;

    explicit MaskEdit(QWidget *parent = nullptr);

    void setKeyPressHandler(KeyPressHandler handler) { keyPressHandler_ = std::move(handler); }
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

    KeyPressHandler keyPressHandler_;
    QString lastShownText_;
};
