#pragma once

#include "source_settings.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QDoubleSpinBox;
class QFormLayout;

// Asks which device to follow: a serial port and its rate, a log file, a
// TCP line stream, or Modbus registers over TCP or RTU. It hands back the
// source as --watch names it and its settings, and reads nothing itself.
class FollowDialog : public QDialog {
    Q_OBJECT

public:
    enum Kind { SerialPort, LogFile, TcpStream, ModbusTcp, ModbusRtu };

    explicit FollowDialog(QWidget *parent = nullptr);

    // The serial ports present: their /dev/serial/by-id names where there
    // are any, then the terminals in /dev that name a port.
    [[nodiscard]] static QStringList serialPorts();

    void setKind(Kind kind);
    // Starts from a source already followed, and keeps the settings the
    // dialog does not ask for (word order, input registers, stale time). A
    // port unplugged is no serial port on the disk now: serialPort tells.
    void setCurrent(const QString &source, const SourceSettings &settings, bool serialPort = false);
    // The source as --watch names it (tcp:HOST:PORT, modbus-tcp:..., a path).
    [[nodiscard]] QString source() const;
    [[nodiscard]] SourceSettings settings() const;

private:
    void showRowsOf(int kind);

    QComboBox *kind_;
    QFormLayout *form_;
    QComboBox *port_;
    QComboBox *baud_;
    QLineEdit *file_;
    int fileRow_ = 0; // a layout, with its button
    QLineEdit *host_;
    QSpinBox *tcpPort_;
    QSpinBox *register_;
    QSpinBox *unit_;
    QDoubleSpinBox *interval_;
    SourceSettings kept_;
};
