#pragma once

#include "byte_streams.h"
#include "error_definitions.h"
#include "source_settings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CodePattern;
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
        const std::optional<std::string> &pattern, const OutputFormat &format, bool changes,
        const std::optional<std::string> &unitPattern = std::nullopt);
    // Each error's episodes and summary over logs (files: none for standard
    // input); patterns: none for the default rules.
    struct LogRules {
        std::optional<std::string> pattern;
        std::optional<std::string> timePattern;
        std::optional<std::string> unitPattern;
    };
    int history(const std::vector<std::string> &files, const std::optional<std::string> &errorTextsPath,
        const LogRules &rules, const OutputFormat &format);
    // Follows source until SIGINT or SIGTERM (or until standard input ends),
    // printing each change with its time (history: each episode, and the
    // summaries at the end) and what happens to the source.
    int watch(const std::string &source, const SourceSettings &settings,
        const std::optional<std::string> &errorTextsPath, const std::optional<std::string> &pattern,
        const OutputFormat &format, bool history = false);
    // The definitions in use, as an error table.
    int printTable(const std::optional<std::string> &errorTextsPath);

private:
    // A user's pattern compiled, or the usage error told (false).
    bool compilePattern(const std::optional<std::string> &pattern, std::string_view option,
        std::string_view grouped, std::unique_ptr<CodePattern> &compiled);
    ErrorDefinitions loadDefinitions(const std::optional<std::string> &errorTextsPath, bool &unreadable);

    std::string programName_;
    ClosedStandardStreams closed_;
    OutputStream output_;
    MessageStream messages_;
};
