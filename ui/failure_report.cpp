#include "failure_report.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <exception>

namespace FailureReport {
namespace {

Sink &sink()
{
    static Sink instance;
    return instance;
}

QString currentExceptionMessage()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("FailureReport", "Unknown failure");
    }
}

void showUnhandled(const QString &message)
{
    if (sink()) {
        sink()(Kind::Unhandled, message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
        QMessageBox::Ok | QMessageBox::Abort, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Qt's own translations word Abort as Cancel does in some languages (German
    // "Abbrechen"), where Cancel means "go on": the ending button says what it does.
    box.button(QMessageBox::Abort)
        ->setText(QCoreApplication::translate("FailureReport", "Abort", "the button that ends the program"));
    // Named as the buttons are, which Qt's own translations may word.
    const auto shown = [&box](QMessageBox::StandardButton button) {
        return box.button(button)->text().remove(QLatin1Char('&'));
    };
    box.setInformativeText(
        QCoreApplication::translate("FailureReport", "Press %1 to go on, or %2 to end the program.")
            .arg(shown(QMessageBox::Ok), shown(QMessageBox::Abort)));
    box.setDefaultButton(QMessageBox::Ok);
    // Esc and closing the box mean "go on": ending the program must be chosen.
    box.setEscapeButton(QMessageBox::Ok);
    if (box.exec() == QMessageBox::Abort)
        QCoreApplication::exit(EXIT_FAILURE);
}

void showRefused(const QString &why)
{
    if (sink()) {
        sink()(Kind::Refused, why);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), why, QMessageBox::Ok,
        QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void showError(QWidget *parent, const QString &text)
{
    if (sink()) {
        sink()(Kind::Error, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("FailureReport", "Error"), text,
        QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void reportUnhandled(const QString &message) noexcept
{
    try {
        QTimer::singleShot(0, qApp, [message] { showUnhandled(message); });
    } catch (...) {
        // Out of memory while reporting: nothing left that could tell the user.
    }
}

void reportRefused(const QString &why) noexcept
{
    try {
        QTimer::singleShot(0, qApp, [why] { showRefused(why); });
    } catch (...) {
        // Out of memory while reporting: nothing left that could tell the user.
    }
}

void reportCurrentException() noexcept
{
    try {
        reportUnhandled(currentExceptionMessage());
    } catch (...) {
        // Out of memory while reporting: nothing left that could tell the user.
    }
}

void setSink(Sink newSink)
{
    sink() = std::move(newSink);
}

} // namespace FailureReport
