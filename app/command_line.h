#pragma once

#include <optional>
#include <string>

// The program's options. Read before any application object exists, so that
// --help, --version and --decode need no display.
namespace CommandLine {

inline constexpr const char *PROGRAM_NAME = "qort5-decoder";

struct WindowOptions {
    std::optional<std::string> errorTextsPath; // none: Qort5_Error.dat beside the executable
};

// The running program's path as the file system has it; where the platform
// cannot tell, Qt's idea of it, which needs the application object.
std::string executablePath();

// Deals with everything but opening the window: returns the exit status for
// --help, --version, --decode and usage errors, or nothing when the window
// should open with the options given.
std::optional<int> handle(int argc, char *argv[], WindowOptions &window);

} // namespace CommandLine
