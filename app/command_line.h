#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's options, read without Qt, so that --help, --version,
// --decode and --encode neither need a display nor load the window's code.
namespace CommandLine {

inline constexpr const char *PROGRAM_NAME = "qort5-decoder";

struct WindowOptions {
    std::optional<std::string> errorTextsPath; // none: Qort5_Error.dat beside the executable
    // The arguments for the window's application object, with each of Qt's
    // options given as -option=VALUE passed as -option VALUE, as Qt reads it.
    std::vector<std::string> arguments;
};

// Deals with everything but opening the window: returns the exit status for
// --help, --version, --decode and usage errors, or nothing when the window
// should open with the options given.
std::optional<int> handle(int argc, char *argv[], WindowOptions &window);

} // namespace CommandLine
