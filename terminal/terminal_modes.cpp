/*
 * Carries out each terminal mode on the standard streams. A decoding mode compiles any patterns,
 * loads the error texts and builds a ReportFormatter for the output. It then hands its input to an
 * engine (ReportWriter, LogScanner, HistoryWriter or WatchPrinter), and turns the engine's outcome
 * into an exit status. An input that is the output file is refused. Pages and pictures written to
 * files report their failures through messages_.
 */
#include "terminal_modes.h"

#include "cell_texts.h"
#include "code_pattern.h"
#include "decoder_page.h"
#include "error_code_decoder.h"
#include "error_table.h"
#include "error_text_file.h"
#include "history_writer.h"
#include "log_scanner.h"
#include "make_source.h"
#include "output_format.h"
#include "png_writer.h"
#include "qr_code.h"
#include "report_formatter.h"
#include "report_writer.h"
#include "source_loop.h"
#include "terminal_texts.h"
#include "text_encoding.h"
#include "watch_printer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// closed_ records which standard streams were closed at start, and output_ is built over standard
// output with that flag. The message stream is given a pointer to output_ only when standard
// output and standard error are the same open file; otherwise it gets null.
TerminalModes::TerminalModes(ClosedStandardStreams closedAtStart, std::string programName)
    : programName_(std::move(programName)),
      closed_(closedAtStart),
      output_(STDOUT_FILENO, closed_.output),
      messages_(STDERR_FILENO, programName_, sameOpenFile(STDOUT_FILENO, STDERR_FILENO) ? &output_ : nullptr)
{
}

// The text is flushed at once, so the status tells whether it really went out. encode calls this
// with empty text just to flush what is already buffered.
int TerminalModes::print(std::string_view text)
{
    output_.write(text);
    if (output_.flush())
        return EXIT_SUCCESS;
    messages_.say(TerminalTexts::writeError(output_.failure()));
    return EXIT_TROUBLE;
}

// Always EXIT_TROUBLE: the message is followed by a hint naming programName_ with --help.
int TerminalModes::usageError(std::string_view message)
{
    messages_.say(message);
    messages_.add("Try '" + programName_ + " --help'.");
    return EXIT_TROUBLE;
}

// Output already buffered is flushed before the memory message, so reports that were decoded are
// not lost; a failed flush is told first.
int TerminalModes::memoryExhausted()
{
    if (!output_.flush())
        messages_.say(TerminalTexts::writeError(output_.failure()));
    messages_.say(TerminalTexts::MEMORY_EXHAUSTED);
    return EXIT_TROUBLE;
}

// Loading never stops on a bad texts file: definitions come back whatever happened. unreadable is
// set, and only on a failure, when the user named the file; callers start it at false. failed,
// where given, is set on any failure, including one of the file beside the program. A table fault
// is one line with the path; any other failure is a heading and a failure line.
ErrorDefinitions TerminalModes::loadDefinitions(
    const std::optional<std::string> &errorTextsPath, bool &unreadable, bool *failed)
{
    const std::string executable = runningExecutablePath();
    CellTexts cells = loadCellTexts(executable, errorTextsPath);
    if (cells.failure) {
        if (const std::optional<TableFault> &fault = cells.failure->failure.tableFault) {
            messages_.say(cells.failure->path + ": " + TerminalTexts::tableFaultText(*fault));
        } else {
            const TerminalTexts::LoadingReport report =
                TerminalTexts::loadingReportLines(cells.failure->path, cells.failure->failure);
            messages_.say(report.heading);
            messages_.say(report.failure);
        }
        // A file the user named is part of the request; the one beside the
        // program only labels the bits.
        unreadable = errorTextsPath.has_value();
        if (failed != nullptr)
            *failed = true;
    }
    // Each unused column is told with the user's path, else the path of the file beside the
    // executable, else an empty path.
    for (const std::string &column : cells.unusedColumns) {
        messages_.say(TerminalTexts::unusedColumn(
            errorTextsPath.value_or(errorTextsFilePath(executable).value_or(std::string())), column));
    }
    return std::move(cells.definitions);
}

// unreadable means the user's own file failed; failed alone means the file beside the program
// failed. The separator defaults to a comma, and the style also records whether one was given and
// whether standard output is a terminal.
int TerminalModes::printTable(const std::optional<std::string> &errorTextsPath, std::optional<char> separator)
{
    bool unreadable = false;
    bool failed = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable, &failed);
    if (unreadable)
        return EXIT_TROUBLE;
    // Without the file beside the program, a header alone would pass for
    // an export of nothing.
    if (failed) {
        messages_.say(TerminalTexts::noTextsForTable());
        return EXIT_TROUBLE;
    }
    // On a terminal, no control character in a field acts; the rows' line
    // ends stay line ends.
    return print(formatErrorTable(
        definitions, TableStyle{separator.value_or(','), separator.has_value(), isTerminal(STDOUT_FILENO)}));
}

// Each argument is a code, or - for standard input read as a stream. The loop stops at the first
// argument after which the writer cannot go on. finish runs even after a break, so what was
// written is flushed.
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
        // Checked for each -, so a - after ordinary codes still ends the loop before standard
        // input is read.
        if (inputIsOutput) {
            messages_.say("-: input file is output file");
            break;
        }
        // closed_.input passes on whether standard input was closed at start.
        const bool goesOn =
            fromInput ? writer.decodeStream(STDIN_FILENO, closed_.input) : writer.decode(code);
        if (!goesOn)
            break;
    }
    const ReportWriter::Outcome outcome = writer.finish();
    // An input that was the output overrides the writer's outcome, even AllDecoded.
    if (inputIsOutput)
        return EXIT_TROUBLE;
    // SomeUndecodable means the run went on but at least one code could not be decoded.
    switch (outcome) {
    case ReportWriter::Outcome::AllDecoded: return EXIT_SUCCESS;
    case ReportWriter::Outcome::SomeUndecodable: return EXIT_UNDECODABLE;
    case ReportWriter::Outcome::RunFailed: break;
    }
    return EXIT_TROUBLE;
}

namespace {

// Each log of files (none: standard input) opened and handed to read(fd,
// name), name empty for standard input, which says whether the run goes on.
// One that cannot be opened, or that is the output (read back, it would be
// read again, as cat refuses it), is told and passed over: then false.
template <typename Read>
bool readEachLog(const std::vector<std::string> &files, MessageStream &messages, Read &&read)
{
    // With no files, standard input alone is read, as if - had been given.
    static const std::vector<std::string> STANDARD_INPUT = {"-"};
    bool allRead = true;
    for (const std::string &file : files.empty() ? STANDARD_INPUT : files) {
        const bool fromInput = file == "-";
        const int fd = fromInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            messages.say(file + ": " + std::generic_category().message(errno));
            allRead = false;
            continue;
        }
        bool goesOn = true;
        // The check is made on the opened descriptor, so - is compared as standard input too. A
        // refused file is still closed below.
        if (sameRegularFile(fd, STDOUT_FILENO)) {
            messages.say(file + ": input file is output file");
            allRead = false;
        } else {
            // An empty name marks standard input for read, which also uses it to tell closed
            // standard input apart.
            goesOn = read(fd, fromInput ? std::string_view() : std::string_view(file));
        }
        // Standard input is never closed here; an opened file always is, whatever read returned.
        if (!fromInput)
            ::close(fd);
        // Only read returning false stops the loop. A file that failed to open or was refused only
        // makes the result false, and the next file is still tried.
        if (!goesOn)
            break;
    }
    return allRead;
}

// A log that was passed over turns success or undecodable codes into EXIT_TROUBLE. For example,
// AllDecoded with one missing file gives EXIT_TROUBLE, and SomeUndecodable with all read gives
// EXIT_UNDECODABLE.
int exitStatus(StreamRun::Outcome outcome, bool allRead)
{
    switch (outcome) {
    case StreamRun::Outcome::AllDecoded: return allRead ? EXIT_SUCCESS : TerminalModes::EXIT_TROUBLE;
    case StreamRun::Outcome::SomeUndecodable:
        return allRead ? TerminalModes::EXIT_UNDECODABLE : TerminalModes::EXIT_TROUBLE;
    case StreamRun::Outcome::RunFailed: break;
    }
    return TerminalModes::EXIT_TROUBLE;
}

} // namespace

// Both patterns are compiled before the texts are loaded, so a bad pattern ends the run before any
// file is read.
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
    const bool allRead = readEachLog(files, messages_, [&](int fd, std::string_view name) {
        // Only standard input, the log with an empty name, takes the closed-at-start flag.
        return scanner.scanStream(fd, name.empty() && closed_.input, name);
    });
    return exitStatus(scanner.finish(), allRead);
}

// An absent pattern succeeds and leaves compiled null, so an engine gets a null pointer for an
// option not given. A failure of the pattern library is told with the option as prefix, not as a
// usage error. A bad pattern is a usage error followed by the help hint. Returns whether compiled
// is set.
bool TerminalModes::compilePattern(const std::optional<std::string> &pattern, std::string_view option,
    std::string_view grouped, std::unique_ptr<CodePattern> &compiled)
{
    if (!pattern)
        return true;
    // No fault of the pattern's, so no usage error.
    if (!CodePattern::libraryFailure().empty()) {
        messages_.say(std::string(option) + CodePattern::libraryFailure());
        return false;
    }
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
    struct stat status { };
    // A failed fstat, or anything that is not a regular file, such as a pipe or a terminal, is
    // read as of now.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::chrono::system_clock::now();
    // The modification time keeps its nanoseconds.
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec));
}

} // namespace

// The code, time and unit patterns are all compiled before the texts load; any that was not given
// stays null for HistoryWriter.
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
    // As --scan: the masks it writes would be read back as codes.
    const bool allRead = readEachLog(files, messages_, [&](int fd, std::string_view name) {
        // Each log gets its own last-written time, taken from the descriptor just opened.
        return writer.readStream(fd, name.empty() && closed_.input, name, lastWritten(fd));
    });
    return exitStatus(writer.finish(), allRead);
}

int TerminalModes::watch(const std::string &source, const SourceSettings &settings,
    const std::optional<std::string> &errorTextsPath, const LogRules &rules, const OutputFormat &format,
    bool history)
{
    const std::optional<SourceAddress> address = SourceAddress::read(source);
    // A source that cannot be read is a usage error, told before any pattern is compiled or file
    // loaded.
    if (!address)
        return usageError("--watch: '" + source + "' names no source.");
    std::unique_ptr<CodePattern> compiled;
    std::unique_ptr<CodePattern> units;
    if (!compilePattern(rules.pattern, "--pattern", "code", compiled)
        || !compilePattern(rules.unitPattern, "--unit-pattern", "unit", units))
        return EXIT_TROUBLE;
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;

    const bool onTerminal = isTerminal(STDOUT_FILENO);
    const ReportFormatter formatter(definitions, format, onTerminal);
    WatchPrinter printer(formatter, output_, messages_, history, onTerminal);
    const std::unique_ptr<Source> watched =
        makeSource(*address, settings, printer, {compiled.get(), units.get()});
    // runSource returns when a signal arrives or printer.goesOn() stops holding. Only after a
    // signal is the source stopped, before the printer writes out what is left.
    if (runSource(*watched, {SIGINT, SIGTERM}, [&printer] { return printer.goesOn(); }) == LoopEnd::Signalled)
        watched->stop();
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
    // print with empty text only flushes. A write failure outranks EXIT_UNDECODABLE, and
    // EXIT_UNDECODABLE is returned only when the flush succeeded.
    const int status = print({});
    return status != EXIT_SUCCESS || !undecodable ? status : EXIT_UNDECODABLE;
}

// The file is created or truncated with mode 0666, less the umask. Writing is retried on EINTR
// until every byte is out, and a write of zero bytes counts as a failure.
bool TerminalModes::writeFile(const std::string &path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool written = fd >= 0;
    while (written && !bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        if (written)
            bytes.remove_prefix(std::size_t(count));
    }
    // errno is taken before close, so a failed open or write is told by its own error. A failed
    // close makes the result false only when the bytes were all written.
    const int failure = errno;
    if (fd >= 0 && ::close(fd) != 0 && written)
        written = false;
    if (!written) {
        std::string message = path + ": ";
        // The system's error text is made terminal-safe before it is told.
        appendTerminalSafe(message, std::generic_category().message(failure != 0 ? failure : errno));
        messages_.say(message);
    }
    return written;
}

int TerminalModes::exportPage(const std::string &pagePath, const std::optional<std::string> &errorTextsPath)
{
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;
    const std::string page = DecoderPage::page(definitions);
    // - sends the page to standard output through print; any other path is written as a file.
    if (pagePath == "-")
        return print(page);
    return writeFile(pagePath, page) ? EXIT_SUCCESS : EXIT_TROUBLE;
}

namespace {

// A file's absolute path as a file: address, each byte that could end or
// break it percent-encoded.
std::string fileAddress(const std::string &path)
{
    std::string absolute = path;
    // If realpath fails, such as for a file that does not exist, the path is used as given.
    if (char *resolved = ::realpath(path.c_str(), nullptr)) {
        absolute = resolved;
        std::free(resolved);
    }
    std::string address = "file://";
    for (const char c : absolute) {
        const auto byte = static_cast<unsigned char>(c);
        // Only digits, ASCII letters and / - . _ ~ pass through. Every other byte becomes % and
        // two upper-case hex digits: a space, 0x20, becomes %20.
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || std::strchr("/-._~", c) != nullptr) {
            address += c;
        } else {
            address += '%';
            address += "0123456789ABCDEF"[byte >> 4];
            address += "0123456789ABCDEF"[byte & 0xF];
        }
    }
    return address;
}

} // namespace

int TerminalModes::printQrCode(const std::string &code, const std::optional<std::string> &baseUrl,
    const std::optional<std::string> &pagePath, const std::optional<std::string> &pngPath,
    const std::optional<std::string> &errorTextsPath)
{
    const std::string_view digits = withoutBlanksAround(code);
    // The code is checked before the texts are loaded, so an invalid code gives EXIT_UNDECODABLE
    // without reading any file.
    if (!parseErrorCode(digits)) {
        messages_.say(TerminalTexts::invalidCode(code));
        return EXIT_UNDECODABLE;
    }
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;
    // The page is written first, so a link to it points at a file that exists.
    if (pagePath && !writeFile(*pagePath, DecoderPage::page(definitions)))
        return EXIT_TROUBLE;
    const std::array<char, CODE_DIGITS> padded = paddedCode(digits);
    // Without baseUrl, pagePath must be present, since its file address becomes the link's base.
    // The fragment carries the code padded to CODE_DIGITS digits and a fingerprint of the
    // definitions.
    const std::string link = (baseUrl ? *baseUrl : fileAddress(*pagePath))
        + DecoderPage::linkFragment(
            std::string_view(padded.data(), padded.size()), DecoderPage::tableFingerprint(definitions));

    std::string failure;
    const std::optional<QrCode> qr = QrCode::encode(link, failure);
    if (!qr) {
        messages_.say(failure);
        return EXIT_TROUBLE;
    }
    std::string out = link + "\n";
    // With a PNG path, the symbol is drawn at 8 pixels per module into a square grey PNG, and only
    // the link is printed. Otherwise the link is followed by the symbol in half blocks, drawn
    // according to whether standard output is a terminal.
    if (pngPath) {
        constexpr int MODULE_PIXELS = 8;
        int side = 0;
        const std::vector<std::uint8_t> pixels = qr->pixels(MODULE_PIXELS, side);
        if (!writeFile(*pngPath, greyPng(side, side, pixels)))
            return EXIT_TROUBLE;
    } else {
        out += qr->halfBlocks(isTerminal(STDOUT_FILENO));
    }
    return print(out);
}
