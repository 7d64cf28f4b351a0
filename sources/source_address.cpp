/*
 * Parses a SOURCE argument by its prefix. "-" is standard input, and the tcp:, modbus-tcp: and
 * modbus-rtu: prefixes select the network or Modbus kinds; any other non-empty text is a path.
 * readHostAndPort splits the host and port for the two TCP forms and checks the port's digits and
 * range. isSerialPort later decides whether a path is read as a file or as a port.
 */
#include "source_address.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

constexpr std::string_view TCP = "tcp:";
constexpr std::string_view MODBUS_TCP = "modbus-tcp:";
constexpr std::string_view MODBUS_RTU = "modbus-rtu:";

// HOST:PORT or [HOST]:PORT; portNeeded: else the port may be left out.
bool readHostAndPort(std::string_view text, bool portNeeded, SourceAddress &address)
{
    std::string_view host = text;
    std::string_view port;
    // The bracket form carries hosts that contain colons: "[::1]:4001" gives host "::1" and port
    // "4001".
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        // Only a colon may follow the closing bracket, so "[::1]x" is rejected.
        if (!rest.empty() && !rest.starts_with(':'))
            return false;
        port = rest.empty() ? rest : rest.substr(1);
        if (rest.starts_with(':') && port.empty())
            return false;
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty())
            return false;
    }
    // An empty host is rejected, as in "[]:80" or ":80".
    if (host.empty() || (portNeeded && port.empty()))
        return false;
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // A port past 65535 would wrap round to another one.
    const std::string_view number = port.substr(std::min(port.find_first_not_of('0'), port.size()));
    // Two five-digit strings compare like their numbers, so "65536" is rejected and "65535"
    // passes; six or more digits fail on length alone.
    if (!port.empty() && (number.empty() || number.size() > 5 || (number.size() == 5 && number > "65535")))
        return false;
    address.target = host;
    address.port = port;
    return true;
}

} // namespace

std::optional<SourceAddress> SourceAddress::read(std::string_view text)
{
    SourceAddress address;
    // Only the exact text "-" means standard input.
    if (text == "-") {
        address.kind = Kind::StandardInput;
        return address;
    }
    if (text.starts_with(TCP)) {
        address.kind = Kind::Tcp;
        if (!readHostAndPort(text.substr(TCP.size()), true, address))
            return std::nullopt;
        return address;
    }
    if (text.starts_with(MODBUS_TCP)) {
        address.kind = Kind::ModbusTcp;
        if (!readHostAndPort(text.substr(MODBUS_TCP.size()), false, address))
            return std::nullopt;
        return address;
    }
    if (text.starts_with(MODBUS_RTU)) {
        address.kind = Kind::ModbusRtu;
        // The device is taken as written, with no host or port parsing.
        address.target = text.substr(MODBUS_RTU.size());
        if (address.target.empty())
            return std::nullopt;
        return address;
    }
    if (text.empty())
        return std::nullopt;
    address.target = text;
    return address;
}

bool SourceAddress::isSerialPort() const
{
    if (kind != Kind::Path)
        return false;
    struct stat status { };
    // A path that exists is a port only if it is a character device, whatever directory it is in.
    if (::stat(target.c_str(), &status) == 0)
        return S_ISCHR(status.st_mode);
    // A port unplugged at the start has no node yet.
    return target.starts_with("/dev/");
}
