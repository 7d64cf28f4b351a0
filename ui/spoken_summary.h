#pragma once

#include <QObject>
#include <QString>

class Announcer;
class CodeField;
class QTimer;
struct ErrorReport;

// The active errors for a screen reader: spoken once the user pauses typing,
// so that eight digits do not give eight summaries, without moving the
// focus; and kept as the field's description, so that where-am-I repeats
// them. Built only for someone who listens.
class SpokenSummary : public QObject {
    Q_OBJECT

public:
    SpokenSummary(CodeField *field, QWidget *window);

    // The summary from the start, without speaking it.
    void setInitial(const ErrorReport &report);
    void codeChanged(const ErrorReport &report);

private:
    void speak();

    CodeField *field_;
    Announcer *announcer_;
    QTimer *pause_ = nullptr; // made once someone listens
    QString pending_;
};
