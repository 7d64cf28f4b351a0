/*
 * Resolves libmodbus at run time with dlopen and dlsym, once per process. The first call loads the
 * library and looks up every function the Modbus source uses. Later calls return the same table,
 * or the same failure text, without trying again.
 */
#include "modbus_library.h"

#include <mutex>
#include <optional>

#include <dlfcn.h>

namespace {

// The void pointer from dlsym is cast to the function pointer's own type; false when the name is
// not found.
template <typename Function> bool find(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

} // namespace

const ModbusLibrary *ModbusLibrary::load(std::string &error)
{
    static std::optional<ModbusLibrary> loaded;
    static std::string failure;
    // The window follows each source on a thread of its own.
    static std::mutex loading;
    const std::lock_guard lock(loading);
    if (!loaded && failure.empty()) {
        void *handle = ::dlopen(FILE_NAME, RTLD_NOW | RTLD_LOCAL);
        // Value-initialised, so each pointer stays null until its lookup succeeds.
        ModbusLibrary library{};
        if (handle != nullptr && find(handle, "modbus_new_tcp_pi", library.newTcp)
            && find(handle, "modbus_new_rtu", library.newRtu)
            && find(handle, "modbus_set_slave", library.setSlave)
            && find(handle, "modbus_set_response_timeout", library.setResponseTimeout)
            && find(handle, "modbus_connect", library.connect) && find(handle, "modbus_close", library.close)
            && find(handle, "modbus_free", library.free)
            && find(handle, "modbus_read_registers", library.readRegisters)
            && find(handle, "modbus_read_input_registers", library.readInputRegisters)
            && find(handle, "modbus_strerror", library.strerror)) {
            loaded = library;
        } else {
            // The reason for whichever of dlopen or dlsym failed; when there is none, the file
            // name stands as the reason.
            const char *words = ::dlerror();
            failure = words != nullptr ? words : FILE_NAME;
        }
    }
    // Set on every call, so a caller that gets null always has the remembered failure text.
    error = failure;
    return loaded ? &*loaded : nullptr;
}
