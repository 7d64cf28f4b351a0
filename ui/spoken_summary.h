#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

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
    // How long typing pauses before the summary is spoken.
    static constexpr std::chrono::milliseconds PAUSE{500};
    // Starts the pause again from its beginning; whenOver is called once it
    // has passed. A timer, unless a test ends the pause by hand.
    using PauseStarter =
        std::function<void(std::chrono::milliseconds length, std::function<void()> whenOver)>;
    static void setPauseStarter(PauseStarter starter);

    SpokenSummary(CodeField *field, QWidget *window);

    // The summary from the start, without speaking it.
    void setInitial(const ErrorReport &report);
    void codeChanged(const ErrorReport &report);
    // Says text now, as the summary is said: a command's outcome.
    void announce(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void speak();

    CodeField *field_;
    Announcer *announcer_;
    QTimer *pause_ = nullptr; // made once someone listens
    QString pending_;
};
