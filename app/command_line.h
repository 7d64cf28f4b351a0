#pragma once

#include "source_settings.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

class OutputFormat;

// The program's options, read without Qt and without running anything, so
// that --help, --version and the terminal modes neither need a display nor
// load the window's code.
namespace CommandLine {

inline constexpr const char *PROGRAM_NAME = "qort5-decoder";

enum class Mode { Window, Help, Version, Decode, Encode, Scan, History, Table, Watch };

// What a command line asks for, once it keeps the usage rules.
struct Request {
    Mode mode = Mode::Window;
    const OutputFormat *format = nullptr;      // for the terminal modes; plain without --json
    std::optional<std::string> errorTextsPath; // none: Qort5_Error.dat beside the executable
    bool changes = false;
    std::optional<std::string> pattern;
    std::optional<std::string> timePattern; // --history's stamps
    std::optional<std::string> unitPattern; // the device a log line is from
    // --watch: the source and how it is read.
    std::string source;
    SourceSettings sourceSettings;
    bool watchHistory = false; // episodes and summaries instead of changes
    // The codes, bits or files.
    std::vector<std::string> operands;
    // The arguments for the window's application object, with each of Qt's
    // options given as -option=VALUE passed as -option VALUE, as Qt reads it.
    std::vector<std::string> windowArguments;
};

// A command line that breaks a usage rule, and the rule's words.
struct UsageError {
    std::string message;
};

[[nodiscard]] std::variant<Request, UsageError> read(int argc, char *argv[]);

// The text --help prints.
[[nodiscard]] const char *helpText();

} // namespace CommandLine
