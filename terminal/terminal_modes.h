#pragma once

#include "byte_streams.h"
#include "error_definitions.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OutputFormat;

// The terminal's runs of the program, each given what the command line asked
// for and returning the exit status: 0 when all went well, 1 when some code
// could not be decoded, 2 for trouble (an unreadable input or texts file, a
// failed write, a usage error).
class TerminalModes {
public:
    static constexpr int EXIT_UNDECODABLE = 1;
    static constexpr int EXIT_TROUBLE = 2;

    // closedAtStart: as guardStandardStreams() found them, before any file
    // was opened.
    TerminalModes(ClosedStandardStreams closedAtStart, std::string programName);

    // Writes text to standard output.
    int print(std::string_view text);
    // The message and where to find the usage.
    int usageError(std::string_view message);

    // errorTextsPath: none for the texts beside the program. A code of -
    // reads codes from standard input.
    int decode(const std::vector<std::string> &codes, const std::optional<std::string> &errorTextsPath,
        const OutputFormat &format, bool changes);
    int encode(const std::vector<std::string> &bits, const OutputFormat &format);
    // files: none for standard input alone; pattern: none for codes alone.
    int scan(const std::vector<std::string> &files, const std::optional<std::string> &errorTextsPath,
        const std::optional<std::string> &pattern, const OutputFormat &format, bool changes);
    // The definitions in use, as an error table.
    int printTable(const std::optional<std::string> &errorTextsPath);
    // After a run was stopped by std::bad_alloc: writes out what it had
    // written so far and says so, without asking for memory.
    int memoryExhausted();

private:
    ErrorDefinitions loadDefinitions(const std::optional<std::string> &errorTextsPath, bool &unreadable);

    std::string programName_;
    ClosedStandardStreams closed_;
    OutputStream output_;
    MessageStream messages_;
};
