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
// Runs the window to its end; the exit status. Qt's own options are still in
// argv. errorTextsPath: a file the user named, or null for the one beside the
// program.
using Qort5WindowMain = int(int argc, char *argv[], const char *errorTextsPath);
}

namespace WindowModule {

// The module at path, checked, or why it was refused (naming it).
std::variant<Qort5WindowMain *, std::string> load(const std::string &path);

} // namespace WindowModule
