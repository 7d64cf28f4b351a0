/*
 * Picks the Source subclass for a parsed address. Standard input, TCP and plain paths become line
 * readers that share the patterns, and a path that counts as a serial port also gets the baud
 * rate. Both Modbus kinds leave the switch and build ModbusSettings from the settings instead. The
 * stale time is passed on only when one is set; ModbusSource then uses three intervals for an
 * absent one.
 */
#include "make_source.h"

#include "file_source.h"
#include "input_source.h"
#include "modbus_source.h"
#include "serial_source.h"
#include "tcp_source.h"

#include <utility>

#include <unistd.h>

std::unique_ptr<Source> makeSource(const SourceAddress &address, const SourceSettings &settings,
    SourceListener &listener, LinePatterns patterns)
{
    std::optional<SourceHealth::Duration> stale;
    // Converted to SourceHealth's steady-clock duration type.
    if (settings.stale)
        stale = *settings.stale;
    switch (address.kind) {
    case SourceAddress::Kind::StandardInput:
        return std::make_unique<InputSource>(STDIN_FILENO, listener, patterns, stale);
    case SourceAddress::Kind::Tcp:
        return std::make_unique<TcpSource>(address.target, address.port, listener, patterns, stale);
    case SourceAddress::Kind::Path:
        if (address.isSerialPort())
            return std::make_unique<SerialSource>(address.target, settings.baud, listener, patterns, stale);
        return std::make_unique<FileSource>(address.target, listener, patterns, stale);
    case SourceAddress::Kind::ModbusTcp:
    // A break rather than a return: the Modbus setup follows the switch.
    case SourceAddress::Kind::ModbusRtu: break;
    }
    ModbusSettings modbus;
    modbus.transport = address.kind == SourceAddress::Kind::ModbusTcp ? ModbusSettings::Transport::Tcp
                                                                      : ModbusSettings::Transport::Rtu;
    modbus.hostOrDevice = address.target;
    // An empty port keeps ModbusSettings' default, DEFAULT_PORT.
    if (!address.port.empty())
        modbus.port = address.port;
    modbus.baud = settings.baud;
    modbus.unit = settings.unit;
    modbus.firstRegister = settings.firstRegister;
    modbus.inputRegisters = settings.inputRegisters;
    modbus.lowWordFirst = settings.lowWordFirst;
    modbus.interval = settings.interval;
    return std::make_unique<ModbusSource>(std::move(modbus), listener, stale);
}
