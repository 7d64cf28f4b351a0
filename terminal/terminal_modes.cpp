#include "terminal_modes.h"

#include "cell_texts.h"
#include "code_pattern.h"
#include "error_code_decoder.h"
#include "error_table.h"
#include "error_text_file.h"
#include "history_writer.h"
#include "log_scanner.h"
#include "make_source.h"
#include "output_format.h"
#include "report_formatter.h"
#include "report_writer.h"
#include "source_loop.h"
#include "terminal_texts.h"
#include "text_encoding.h"
#include "watch_printer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TerminalModes::TerminalModes(ClosedStandardStreams closedAtStart, std::string programName)
    : programName_(std::move(programName)),
      closed_(closedAtStart),
      output_(STDOUT_FILENO, closed_.output),
      messages_(STDERR_FILENO, programName_, sameOpenFile(STDOUT_FILENO, STDERR_FILENO) ? &output_ : nullptr)
{
}

int TerminalModes::print(std::string_view text)
{
    output_.write(text);
    if (output_.flush())
        return EXIT_SUCCESS;
    messages_.say(TerminalTexts::writeError(output_.failure()));
    return EXIT_TROUBLE;
}

int TerminalModes::usageError(std::string_view message)
{
    messages_.say(message);
    messages_.add("Try '" + programName_ + " --help'.");
    return EXIT_TROUBLE;
}

ErrorDefinitions TerminalModes::loadDefinitions(
    const std::optional<std::string> &errorTextsPath, bool &unreadable)
{
    CellTexts cells = loadCellTexts(runningExecutablePath(), errorTextsPath);
    if (cells.failure) {
        if (const std::optional<TableFault> &fault = cells.failure->failure.tableFault) {
            messages_.say(cells.failure->path + ": line " + std::to_string(fault->line) + ": "
                + std::string(TerminalTexts::tableProblemText(fault->problem)));
        } else {
            const TerminalTexts::LoadingReport report =
                TerminalTexts::loadingReportLines(cells.failure->path, cells.failure->failure);
            messages_.say(report.heading);
            messages_.say(report.failure);
        }
        // A file the user named is part of the request; the one beside the
        // program only labels the bits.
        unreadable = errorTextsPath.has_value();
    }
    return std::move(cells.definitions);
}

int TerminalModes::printTable(const std::optional<std::string> &errorTextsPath)
{
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;
    const std::string table = formatErrorTable(definitions);
    if (!isTerminal(STDOUT_FILENO))
        return print(table);
    // On a terminal, no control character acts; line ends stay line ends.
    std::string safe;
    for (std::size_t at = 0; at < table.size();) {
        const std::size_t end = std::min(table.find_first_of("\r\n", at), table.size());
        appendTerminalSafe(safe, std::string_view(table).substr(at, end - at));
        const std::size_t next = std::min(table.find_first_not_of("\r\n", end), table.size());
        safe.append(table, end, next - end);
        at = next;
    }
    return print(safe);
}

int TerminalModes::decode(const std::vector<std::string> &codes,
    const std::optional<std::string> &errorTextsPath, const OutputFormat &format, bool changes)
{
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;

    const ReportFormatter formatter(definitions, format, isTerminal(STDOUT_FILENO));
    ReportWriter writer(formatter, output_, messages_, changes);
    bool inputIsOutput = false;
    for (const std::string &code : codes) {
        const bool fromInput = code == "-";
        // As cat refuses it: every report read back would be decoded again.
        inputIsOutput = fromInput && sameRegularFile(STDIN_FILENO, STDOUT_FILENO);
        if (inputIsOutput) {
            messages_.say("-: input file is output file");
            break;
        }
        const bool goesOn =
            fromInput ? writer.decodeStream(STDIN_FILENO, closed_.input) : writer.decode(code);
        if (!goesOn)
            break;
    }
    const ReportWriter::Outcome outcome = writer.finish();
    if (inputIsOutput)
        return EXIT_TROUBLE;
    switch (outcome) {
    case ReportWriter::Outcome::AllDecoded: return EXIT_SUCCESS;
    case ReportWriter::Outcome::SomeUndecodable: return EXIT_UNDECODABLE;
    case ReportWriter::Outcome::RunFailed: break;
    }
    return EXIT_TROUBLE;
}

int TerminalModes::scan(const std::vector<std::string> &files,
    const std::optional<std::string> &errorTextsPath, const std::optional<std::string> &pattern,
    const OutputFormat &format, bool changes, const std::optional<std::string> &unitPattern)
{
    std::unique_ptr<CodePattern> compiled;
    std::unique_ptr<CodePattern> units;
    if (!compilePattern(pattern, "--pattern", "code", compiled)
        || !compilePattern(unitPattern, "--unit-pattern", "unit", units))
        return EXIT_TROUBLE;
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;

    const ReportFormatter formatter(definitions, format, isTerminal(STDOUT_FILENO));
    LogScanner scanner(formatter, output_, messages_, changes, compiled.get(), units.get());
    const std::vector<std::string> standardInput = {"-"};
    bool trouble = false;
    for (const std::string &file : files.empty() ? standardInput : files) {
        const bool fromInput = file == "-";
        const int fd = fromInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            messages_.say(file + ": " + std::generic_category().message(errno));
            trouble = true;
            continue;
        }
        // As cat refuses it: the output read back would be scanned again.
        if (sameRegularFile(fd, STDOUT_FILENO)) {
            messages_.say(file + ": input file is output file");
            trouble = true;
        } else if (!scanner.scanStream(fd, fromInput && closed_.input, fromInput ? "" : file)) {
            if (!fromInput)
                ::close(fd);
            break;
        }
        if (!fromInput)
            ::close(fd);
    }
    switch (scanner.finish()) {
    case LogScanner::Outcome::AllDecoded: return trouble ? EXIT_TROUBLE : EXIT_SUCCESS;
    case LogScanner::Outcome::SomeUndecodable: return trouble ? EXIT_TROUBLE : EXIT_UNDECODABLE;
    case LogScanner::Outcome::RunFailed: break;
    }
    return EXIT_TROUBLE;
}

bool TerminalModes::compilePattern(const std::optional<std::string> &pattern, std::string_view option,
    std::string_view grouped, std::unique_ptr<CodePattern> &compiled)
{
    if (!pattern)
        return true;
    std::string patternError;
    compiled = CodePattern::compile(*pattern, patternError, option, grouped);
    if (!compiled)
        usageError(patternError);
    return compiled != nullptr;
}

namespace {

// When a log was last written: its stamps without a year are read as of then.
std::chrono::system_clock::time_point lastWritten(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::chrono::system_clock::now();
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec));
}

} // namespace

int TerminalModes::history(const std::vector<std::string> &files,
    const std::optional<std::string> &errorTextsPath, const LogRules &rules, const OutputFormat &format)
{
    std::unique_ptr<CodePattern> pattern;
    std::unique_ptr<CodePattern> timePattern;
    std::unique_ptr<CodePattern> unitPattern;
    if (!compilePattern(rules.pattern, "--pattern", "code", pattern)
        || !compilePattern(rules.timePattern, "--time-pattern", "time", timePattern)
        || !compilePattern(rules.unitPattern, "--unit-pattern", "unit", unitPattern))
        return EXIT_TROUBLE;
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;

    const bool onTerminal = isTerminal(STDOUT_FILENO);
    const ReportFormatter formatter(definitions, format, onTerminal);
    HistoryWriter writer(
        formatter, onTerminal, output_, messages_, pattern.get(), timePattern.get(), unitPattern.get());
    const std::vector<std::string> standardInput = {"-"};
    bool trouble = false;
    for (const std::string &file : files.empty() ? standardInput : files) {
        const bool fromInput = file == "-";
        const int fd = fromInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            messages_.say(file + ": " + std::generic_category().message(errno));
            trouble = true;
            continue;
        }
        // As --scan: the masks it writes would be read back as codes.
        bool goesOn = true;
        if (sameRegularFile(fd, STDOUT_FILENO)) {
            messages_.say(file + ": input file is output file");
            trouble = true;
        } else {
            goesOn = writer.readStream(fd, fromInput && closed_.input, fromInput ? "" : file, lastWritten(fd));
        }
        if (!fromInput)
            ::close(fd);
        if (!goesOn)
            break;
    }
    switch (writer.finish()) {
    case StreamRun::Outcome::AllDecoded: return trouble ? EXIT_TROUBLE : EXIT_SUCCESS;
    case StreamRun::Outcome::SomeUndecodable: return trouble ? EXIT_TROUBLE : EXIT_UNDECODABLE;
    case StreamRun::Outcome::RunFailed: break;
    }
    return EXIT_TROUBLE;
}

int TerminalModes::watch(const std::string &source, const SourceSettings &settings,
    const std::optional<std::string> &errorTextsPath, const std::optional<std::string> &pattern,
    const OutputFormat &format, bool history)
{
    const std::optional<SourceAddress> address = SourceAddress::read(source);
    if (!address)
        return usageError("--watch: '" + source + "' names no source.");
    std::unique_ptr<CodePattern> compiled;
    if (!compilePattern(pattern, "--pattern", "code", compiled))
        return EXIT_TROUBLE;
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;

    const ReportFormatter formatter(definitions, format, isTerminal(STDOUT_FILENO));
    WatchPrinter printer(formatter, output_, messages_, history);
    const std::unique_ptr<Source> watched =
        makeSource(*address, settings, printer, compiled.get());
    runSource(*watched, {SIGINT, SIGTERM}, [&printer] { return printer.goesOn(); });
    // Interrupted is how a watch ends: all it saw is out, and that is success.
    return printer.finish() ? EXIT_SUCCESS : EXIT_TROUBLE;
}

int TerminalModes::encode(const std::vector<std::string> &bits, const OutputFormat &format)
{
    std::uint32_t code = 0;
    bool undecodable = false;
    for (const std::string &text : bits) {
        if (const std::optional<int> bit = parseBit(withoutBlanksAround(text))) {
            code |= std::uint32_t{1} << *bit;
            continue;
        }
        undecodable = true;
        std::string failure;
        std::string message;
        format.appendFailure(failure, message, 0, text, TerminalTexts::notABit(text));
        output_.write(failure);
        if (!message.empty())
            messages_.say(message);
    }
    if (!undecodable) {
        std::string encoded;
        format.appendEncoded(encoded, code);
        output_.write(encoded);
    }
    const int status = print({});
    return status != EXIT_SUCCESS || !undecodable ? status : EXIT_UNDECODABLE;
}
