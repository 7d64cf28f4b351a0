#pragma once

#include <QString>
#include <QWidget>

// Says a text to a screen reader without taking the focus: a hidden child
// whose accessible object is a notification. Orca speaks a notification when
// it is shown; it says nothing for changed names or descriptions of objects
// that lack the focus, nor for alerts or status bars.
class Announcer : public QWidget {
    Q_OBJECT

public:
    // Qt builds an object's accessible interface once; made without a parent,
    // the announcer is never asked for it before it is an Announcer.
    static Announcer *create(QWidget *parent);

    [[nodiscard]] QString text() const { return text_; }
    void announce(const QString &text);

private:
    Announcer() = default;

    QString text_;
};
