#pragma once

#include <string>
#include <variant>

// The window lives in a module of its own in a folder beside the program,
// loaded only when the window opens: the terminal mode then starts without
// mapping and relocating Qt's libraries, as quickly as a small C++ program.
namespace WindowModule {

// From the program's folder. A folder of its own keeps the module out of the
// folders that ldconfig keeps, where a private module has no business.
inline constexpr const char *PATH = "window/qort5-window.so";
inline constexpr const char *ENTRY_NAME = "qort5_window_main";

} // namespace WindowModule

extern "C" {
// What the window starts with, in plain values across the module's boundary.
struct Qort5WindowStart {
    const char *errorTextsPath; // a file the user named, or null for the one beside the program
    const char *watchSource;    // a device to follow (as --watch names it), or null
    const char *pattern;     // where codes sit in its lines and in logs opened, or null for the default rule
    const char *timePattern; // where times sit in the lines of logs opened, or null for the default rule
    int baud;
    int unit;
    int firstRegister;
    int inputRegisters; // 0 or 1
    int lowWordFirst;   // 0 or 1
    long long intervalMillis;
    long long staleMillis; // negative: the source's default
};
// Runs the window to its end; the exit status. Qt's own options are still in argv.
using Qort5WindowMain = int(int argc, char *argv[], const Qort5WindowStart *start);
}

namespace WindowModule {

// The module at path, checked, or why it was refused (naming it).
std::variant<Qort5WindowMain *, std::string> load(const std::string &path);

} // namespace WindowModule
