/*
 * Builds a form that asks for a source kind and the fields that kind needs, and shows only those
 * rows. setCurrent fills the form from a source string read by SourceAddress and from settings.
 * source() and settings() read the form back. settings() starts from the copy that setCurrent
 * kept, so the fields the form never shows pass through unchanged. The combo box's item order
 * stands for the Kind enum: setKind, showRowsOf and source() all treat its index as a Kind.
 */
#include "follow_dialog.h"

#include "source_address.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

FollowDialog::FollowDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Follow device"));
    auto *layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout->addLayout(form_);

    kind_ = new QComboBox(this);
    // The items must stay in Kind's order, because the index is read as a Kind everywhere.
    kind_->addItems(
        {tr("Serial port"), tr("Log file"), tr("TCP line stream"), tr("Modbus TCP"), tr("Modbus RTU")});
    kind_->setAccessibleName(tr("Source"));
    form_->addRow(tr("&Source:"), kind_);

    port_ = new QComboBox(this);
    port_->setEditable(true);
    // The port list is read once, when the dialog is built; the box is editable so that a port not
    // present now can still be typed.
    port_->addItems(serialPorts());
    port_->setAccessibleName(tr("Serial port"));
    form_->addRow(tr("&Port:"), port_);
    baud_ = new QComboBox(this);
    for (const int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600})
        baud_->addItem(QString::number(rate), rate);
    baud_->setCurrentText(QStringLiteral("9600"));
    baud_->setAccessibleName(tr("Baud rate"));
    form_->addRow(tr("&Baud rate:"), baud_);

    file_ = new QLineEdit(this);
    file_->setAccessibleName(tr("Log file"));
    // A path is long: the dialog opened on a port, with none there, would
    // leave it a few letters wide.
    file_->setMinimumWidth(file_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    auto *browse = new QPushButton(tr("B&rowse..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, tr("Follow log file"), file_->text());
        // A cancelled file dialog returns an empty string, so the old path stays.
        if (!chosen.isEmpty())
            file_->setText(chosen);
    });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);
    // The index is taken before the row is added, so it is the new row's index; the row holds a
    // layout, so showRowsOf hides it by this number and not by a widget.
    fileRow_ = form_->rowCount();
    // A row of a layout gets no buddy of its own: its mnemonic would show as "&".
    auto *fileLabel = new QLabel(tr("&File:"), this);
    fileLabel->setBuddy(file_);
    form_->addRow(fileLabel, fileRow);

    host_ = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    host_->setAccessibleName(tr("Host"));
    form_->addRow(tr("&Host:"), host_);
    tcpPort_ = new QSpinBox(this);
    tcpPort_->setRange(1, 65535);
    // Modbus TCP's well-known port; showRowsOf swaps it with the stream default when the kind
    // changes.
    tcpPort_->setValue(502);
    tcpPort_->setAccessibleName(tr("TCP port"));
    form_->addRow(tr("TCP &port:"), tcpPort_);
    register_ = new QSpinBox(this);
    register_->setRange(0, 65534);
    register_->setAccessibleName(tr("First register"));
    form_->addRow(tr("&Register:"), register_);
    unit_ = new QSpinBox(this);
    unit_->setRange(0, 255);
    unit_->setValue(1);
    unit_->setAccessibleName(tr("Unit"));
    form_->addRow(tr("&Unit:"), unit_);
    interval_ = new QDoubleSpinBox(this);
    // From a tenth of a second to a day, at one decimal.
    interval_->setRange(0.1, 86400);
    interval_->setDecimals(1);
    interval_->setValue(1);
    interval_->setSuffix(tr(" s", "seconds"));
    interval_->setAccessibleName(tr("Interval in seconds"));
    form_->addRow(tr("&Interval:"), interval_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Follow"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Called once by hand as well, because the first index is set before the connection exists and
    // would otherwise leave every row showing.
    connect(kind_, &QComboBox::currentIndexChanged, this, &FollowDialog::showRowsOf);
    showRowsOf(kind_->currentIndex());
}

// Lists the entries in /dev/serial/by-id first, then the /dev names that match the four patterns,
// each group sorted by name. One port can appear under both names. A directory that is not there
// adds nothing.
QStringList FollowDialog::serialPorts()
{
    QStringList ports;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QString &name : byId.entryList(QDir::System | QDir::Files, QDir::Name))
        ports.append(byId.filePath(name));
    const QDir dev(QStringLiteral("/dev"));
    // QDir::System is needed here: device nodes are not regular files, so QDir::Files alone would
    // list none of them.
    for (const QString &name : dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"),
                                                 QStringLiteral("ttyS*"), QStringLiteral("ttyAMA*")},
             QDir::System, QDir::Name))
        ports.append(dev.filePath(name));
    return ports;
}

void FollowDialog::setKind(Kind kind)
{
    // A change of index emits currentIndexChanged, which runs showRowsOf; setting the index it
    // already has does nothing.
    kind_->setCurrentIndex(kind);
}

void FollowDialog::showRowsOf(int kind)
{
    const bool serial = kind == SerialPort || kind == ModbusRtu;
    const bool network = kind == TcpStream || kind == ModbusTcp;
    const bool modbus = kind == ModbusTcp || kind == ModbusRtu;
    form_->setRowVisible(port_, serial);
    form_->setRowVisible(baud_, serial);
    form_->setRowVisible(fileRow_, kind == LogFile);
    form_->setRowVisible(host_, network);
    form_->setRowVisible(tcpPort_, network);
    form_->setRowVisible(register_, modbus);
    form_->setRowVisible(unit_, modbus);
    form_->setRowVisible(interval_, modbus);
    // The port is swapped only while it still holds the other kind's default, so a port the user
    // typed stays as it is: Modbus TCP at 502 becomes 4001 for a TCP stream and returns to 502
    // going back, while 5020 is kept both ways.
    if (kind == TcpStream && tcpPort_->value() == 502)
        tcpPort_->setValue(4001);
    else if (kind == ModbusTcp && tcpPort_->value() == 4001)
        tcpPort_->setValue(502);
    // Rows gone leave no blank space behind.
    layout()->activate();
    // The width is kept, and the height shrinks or grows to what the visible rows need.
    resize(width(), sizeHint().height());
}

// The numeric settings go in first, so they apply even when the source cannot be read or names
// standard input. kept_ holds the whole struct, so that settings() can return the parts this form
// does not show.
void FollowDialog::setCurrent(const QString &source, const SourceSettings &settings, bool serialPort)
{
    kept_ = settings;
    // The box is not editable, so a rate that is not in the list leaves the selection unchanged.
    baud_->setCurrentText(QString::number(settings.baud));
    register_->setValue(settings.firstRegister);
    unit_->setValue(settings.unit);
    // From milliseconds to seconds: 1500 ms shows as 1.5. The spin box clamps the value to its
    // range and rounds it to one decimal.
    interval_->setValue(double(settings.interval.count()) / 1000);
    // A source that cannot be read leaves the kind and the address fields as they were.
    const std::optional<SourceAddress> address = SourceAddress::read(source.toStdString());
    if (!address)
        return;
    const QString target = QString::fromStdString(address->target);
    switch (address->kind) {
    case SourceAddress::Kind::StandardInput: return;
    case SourceAddress::Kind::Path:
        // serialPort lets an unplugged port, which the disk no longer shows as a port, still open
        // as a serial port and not as a log file.
        if (serialPort || address->isSerialPort()) {
            setKind(SerialPort);
            port_->setCurrentText(target);
        } else {
            setKind(LogFile);
            file_->setText(target);
        }
        return;
    case SourceAddress::Kind::Tcp:
    case SourceAddress::Kind::ModbusTcp:
        // setKind comes before the port is set: the 502/4001 swap in showRowsOf would otherwise
        // overwrite the port taken from the source.
        setKind(address->kind == SourceAddress::Kind::Tcp ? TcpStream : ModbusTcp);
        host_->setText(target);
        // With no port in the address, both TCP kinds get 502.
        tcpPort_->setValue(address->port.empty() ? 502 : std::stoi(address->port));
        return;
    case SourceAddress::Kind::ModbusRtu:
        setKind(ModbusRtu);
        port_->setCurrentText(target);
        return;
    }
}

QString FollowDialog::source() const
{
    // A host that contains ':' is taken for an IPv6 literal and bracketed, so that only the last
    // colon separates the port: "::1" gives "tcp:[::1]:502".
    const QString host = host_->text().contains(QLatin1Char(':'))
        ? QLatin1Char('[') + host_->text() + QLatin1Char(']')
        : host_->text();
    switch (kind_->currentIndex()) {
    // A serial port and a log file come back as the bare path; a Modbus RTU port comes back
    // prefixed.
    case SerialPort: return port_->currentText();
    case LogFile: return file_->text();
    case TcpStream: return QStringLiteral("tcp:%1:%2").arg(host).arg(tcpPort_->value());
    case ModbusTcp: return QStringLiteral("modbus-tcp:%1:%2").arg(host).arg(tcpPort_->value());
    case ModbusRtu: return QStringLiteral("modbus-rtu:") + port_->currentText();
    }
    // Reached only for an index outside the enum, which gives an empty source.
    return {};
}

SourceSettings FollowDialog::settings() const
{
    // Starts from kept_, so the settings this form does not show survive the round trip.
    SourceSettings settings = kept_;
    settings.baud = baud_->currentData().toInt();
    settings.unit = unit_->value();
    settings.firstRegister = register_->value();
    // From seconds to milliseconds, rounded: 0.1 gives 100 and 2.5 gives 2500.
    settings.interval = std::chrono::milliseconds(std::lround(interval_->value() * 1000));
    return settings;
}
