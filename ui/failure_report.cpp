#include "failure_report.h"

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
    box.setInformativeText(
        QCoreApplication::translate("FailureReport", "Press OK to go on, or Abort to end the program."));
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
