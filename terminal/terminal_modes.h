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
    // rules: the code and unit patterns (a time is the time seen).
    int watch(const std::string &source, const SourceSettings &settings,
        const std::optional<std::string> &errorTextsPath, const LogRules &rules, const OutputFormat &format,
        bool history = false);
    // The definitions in use, as an error table; separator: none for ','
    // alone, else that one behind a UTF-8 byte order mark. No texts to
    // print is trouble.
    int printTable(const std::optional<std::string> &errorTextsPath, std::optional<char> separator);

    // The offline page, written to pagePath (- for standard output).
    int exportPage(const std::string &pagePath, const std::optional<std::string> &errorTextsPath);
    // The link that opens the page decoded at code, and its QR code: on
    // standard output, or into a PNG file. The page is at baseUrl, or is
    // written to pagePath first and linked as a file.
    int printQrCode(const std::string &code, const std::optional<std::string> &baseUrl,
        const std::optional<std::string> &pagePath, const std::optional<std::string> &pngPath,
        const std::optional<std::string> &errorTextsPath);
    // After a run was stopped by std::bad_alloc: writes out what it had
    // written so far and says so, without asking for memory.
    int memoryExhausted();

private:
    // A user's pattern compiled, or the usage error told (false).
    bool compilePattern(const std::optional<std::string> &pattern, std::string_view option,
        std::string_view grouped, std::unique_ptr<CodePattern> &compiled);
    // False, the failure told, when the file cannot be written whole.
    bool writeFile(const std::string &path, std::string_view bytes);

    // unreadable: a file the user named failed; failed: any file failed.
    ErrorDefinitions loadDefinitions(
        const std::optional<std::string> &errorTextsPath, bool &unreadable, bool *failed = nullptr);

    std::string programName_;
    ClosedStandardStreams closed_;
    OutputStream output_;
    MessageStream messages_;
};
