#pragma once

#include <modbus.h>

#include <string>

// Debian's libmodbus, loaded the first time a Modbus source asks for it, so
// that no other run of the program maps it.
struct ModbusLibrary {
    decltype(&::modbus_new_tcp_pi) newTcp;
    decltype(&::modbus_new_rtu) newRtu;
    decltype(&::modbus_set_slave) setSlave;
    decltype(&::modbus_set_response_timeout) setResponseTimeout;
    decltype(&::modbus_connect) connect;
    decltype(&::modbus_close) close;
    decltype(&::modbus_free) free;
    decltype(&::modbus_read_registers) readRegisters;
    decltype(&::modbus_read_input_registers) readInputRegisters;
    decltype(&::modbus_strerror) strerror;

    static constexpr const char *FILE_NAME = "libmodbus.so.5";
    // The library, or null with the loader's words in error.
    static const ModbusLibrary *load(std::string &error);
};
