#include "command_line.h"

#include "byte_streams.h"
#include "cell_texts.h"
#include "error_code_decoder.h"
#include "error_report.h"
#include "error_table.h"
#include "error_text_file.h"
#include "report_writer.h"
#include "text_encoding.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace CommandLine {
namespace {

constexpr int EXIT_UNDECODABLE = 1;
constexpr int EXIT_TROUBLE = 2; // a usage error, unreadable input, a failed write

// The help, laid out as the usual GNU-style tools lay theirs out.
const char *const HELP = R"HELP(Usage: qort5-decoder [options] [CODE...|BIT...]
Shows which error conditions a QORT5 error code contains.
Without options, opens the decoder window.

Options:
  -h, --help      Show this help.
  -v, --version   Show the program's version.
  --decode        Print the active errors of each CODE instead of opening the
                  window. A CODE of - reads codes from standard input, one per
                  line.
  --encode        Print the code in which each BIT (0 to 31) is set, instead of
                  opening the window.
  --json          With --decode or --encode, print one JSON object per code and
                  line.
  --texts <FILE>  Read the error texts from FILE instead of Qort5_Error.dat
                  beside the program. A FILE named *.csv or *.tsv is an error
                  table (see below).
  --table         Print the error definitions in use as an error table (CSV),
                  to fill in with a spreadsheet.

Arguments:
  CODE|BIT        An error code of 1 to 8 hexadecimal digits (with --decode),
                  or a bit's number, 0 to 31 (with --encode).

Examples:
  qort5-decoder --decode 00A0B0F1
  qort5-decoder --encode 0 4 5
  tail -f service.log | grep --line-buffered -oE '[0-9A-Fa-f]{8}' | qort5-decoder --decode -
  qort5-decoder --decode --json - < codes.txt | jq .
  qort5-decoder --table > errors.csv

An error table is a CSV file (RFC 4180; separator the first ',', ';' or tab
of the header; UTF-8, Windows-1252 or UTF-16 with a byte order mark) whose
header names the columns bit (0 to 31, or a mask such as 0x00000400) and
text, and may name severity, cause and remedy; other columns are ignored:
  bit;text;severity;cause;remedy
  10;Overtemperature;fault;Fan blocked;"Clean the fan.
  Restart the device."
A table that breaks these rules is refused with its line. Each active error
prints "BIT MASK TEXT", then "severity:", "cause:" and "remedy:" lines where
the table has them; a bit that no line or row defines prints "(no text)"
(with --json, "text":null).

A code is 1 to 8 hexadecimal digits, read as a number (AB is 000000AB).
Blanks and tabs around a code are ignored; a code with any inside it cannot
be decoded. With --json, such a code is an object with "input" and "error";
other messages stay plain text on standard error.

Exit status: 0 when every code was decoded, 1 when some code could not be,
2 for a usage error, an unreadable input or texts file, or a failed write.
)HELP";

// Every option by each of its names. Qt's own, which reach the window's
// application object untouched, take a value or not as Qt's do.
struct Option {
    std::string_view name;
    std::string_view meaning; // the same for each name of one option
    bool takesValue = false;
    bool ofWindow = false;
};
constexpr Option OPTIONS[] = {{"h", "help"}, {"help", "help"}, {"v", "version"}, {"version", "version"},
    {"decode", "decode"}, {"encode", "encode"}, {"json", "json"}, {"texts", "texts", true},
    {"table", "table"},
    // Qt's, those with a value first: a window option is named in this order.
    {"platform", "platform", true, true}, {"platformpluginpath", "platformpluginpath", true, true},
    {"platformtheme", "platformtheme", true, true}, {"plugin", "plugin", true, true},
    {"qwindowgeometry", "qwindowgeometry", true, true}, {"geometry", "geometry", true, true},
    {"qwindowicon", "qwindowicon", true, true}, {"icon", "icon", true, true},
    {"qwindowtitle", "qwindowtitle", true, true}, {"title", "title", true, true},
    {"session", "session", true, true}, {"display", "display", true, true}, {"name", "name", true, true},
    {"style", "style", true, true}, {"stylesheet", "stylesheet", true, true},
    {"qmljsdebugger", "qmljsdebugger", true, true}, {"reverse", "reverse", false, true},
    {"widgetcount", "widgetcount", false, true}, {"nograb", "nograb", false, true},
    {"dograb", "dograb", false, true}, {"sync", "sync", false, true}};

// The options as found, read as Qt's own command line parser reads them (one
// dash or two, a value after = or as the next argument, -- ending options), so
// that the window and the terminal take the same command lines.
struct Arguments {
    std::set<std::string_view> given;
    std::optional<std::string> texts;
    std::vector<std::string> positional;
    std::vector<std::string> unknown;
    std::string error; // wins over unknown options

    [[nodiscard]] bool isSet(std::string_view name) const { return given.contains(name); }

    [[nodiscard]] std::string errorText() const
    {
        if (!error.empty())
            return error;
        if (unknown.size() == 1)
            return "Unknown option '" + unknown.front() + "'.";
        std::string text = "Unknown options: ";
        for (const std::string &name : unknown)
            text += (&name == &unknown.front() ? "" : ", ") + name;
        return text + ".";
    }
};

const Option *knownOption(std::string_view name)
{
    for (const Option &option : OPTIONS) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// False on a usage error, which errorText() names.
bool parse(int argc, char *argv[], Arguments &arguments)
{
    bool onlyPositional = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (onlyPositional || argument.size() < 2 || argument.front() != '-') {
            arguments.positional.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyPositional = true;
            continue;
        }
        const std::string_view word = argument.substr(argument.starts_with("--") ? 2 : 1);
        const std::size_t assignment = word.find('=');
        const Option *option = knownOption(word.substr(0, assignment));
        if (!option) {
            arguments.unknown.emplace_back(word.substr(0, assignment));
            continue;
        }
        arguments.given.insert(option->meaning);
        if (!option->takesValue) {
            if (assignment != std::string_view::npos)
                arguments.error = "Unexpected value after '"
                    + std::string(argument.substr(0, argument.size() - word.size() + assignment)) + "'.";
            continue;
        }
        std::string value;
        if (assignment != std::string_view::npos) {
            value = word.substr(assignment + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            arguments.error = "Missing value after '" + std::string(argument) + "'.";
            continue;
        }
        if (option->meaning == "texts")
            arguments.texts = std::move(value);
    }
    return arguments.error.empty() && arguments.unknown.empty();
}

std::optional<std::string_view> windowOptionGiven(const Arguments &arguments)
{
    for (const Option &option : OPTIONS) {
        if (option.ofWindow && arguments.isSet(option.meaning))
            return option.meaning;
    }
    return std::nullopt;
}

struct StandardStreams {
    ClosedStandardStreams closed;
    OutputStream output{STDOUT_FILENO, closed.output};
    MessageStream messages{
        STDERR_FILENO, PROGRAM_NAME, sameOpenFile(STDOUT_FILENO, STDERR_FILENO) ? &output : nullptr};

    explicit StandardStreams(ClosedStandardStreams closedAtStart) : closed(closedAtStart) { }

    // Writes text to standard output; the exit status.
    int print(std::string_view text)
    {
        output.write(text);
        if (output.flush())
            return EXIT_SUCCESS;
        messages.say("write error: " + output.failure());
        return EXIT_TROUBLE;
    }
};

ErrorDefinitions loadDefinitions(
    const std::optional<std::string> &errorTextsPath, StandardStreams &streams, bool &unreadable)
{
    CellTexts cells = loadCellTexts(runningExecutablePath(), errorTextsPath);
    if (cells.failure) {
        if (const std::optional<TableFault> &fault = cells.failure->failure.tableFault) {
            streams.messages.say(cells.failure->path + ": line " + std::to_string(fault->line) + ": "
                + std::string(tableProblemText(fault->problem)));
        } else {
            const LoadingReport report = loadingReport(cells.failure->path, cells.failure->failure, true);
            streams.messages.say(report.heading);
            streams.messages.say(report.failure);
        }
        // A file the user named is part of the request; the one beside the
        // program only labels the bits.
        unreadable = errorTextsPath.has_value();
    }
    return std::move(cells.definitions);
}

int printTable(const std::optional<std::string> &errorTextsPath, StandardStreams &streams)
{
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, streams, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;
    const std::string table = formatErrorTable(definitions);
    if (!isTerminal(STDOUT_FILENO))
        return streams.print(table);
    // On a terminal, no control character acts; line ends stay line ends.
    std::string safe;
    for (std::size_t at = 0; at < table.size();) {
        const std::size_t end = std::min(table.find_first_of("\r\n", at), table.size());
        appendTerminalSafe(safe, std::string_view(table).substr(at, end - at));
        const std::size_t next = std::min(table.find_first_not_of("\r\n", end), table.size());
        safe.append(table, end, next - end);
        at = next;
    }
    return streams.print(safe);
}

int decode(const std::vector<std::string> &codes, const std::optional<std::string> &errorTextsPath, bool json,
    StandardStreams &streams)
{
    bool unreadable = false;
    const ErrorDefinitions definitions = loadDefinitions(errorTextsPath, streams, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;

    const ReportFormatter formatter(
        definitions, json ? ReportFormat::Json : ReportFormat::Plain, isTerminal(STDOUT_FILENO));
    ReportWriter writer(formatter, streams.output, streams.messages);
    bool inputIsOutput = false;
    for (const std::string &code : codes) {
        const bool fromInput = code == "-";
        // As cat refuses it: every report read back would be decoded again.
        inputIsOutput = fromInput && sameRegularFile(STDIN_FILENO, STDOUT_FILENO);
        if (inputIsOutput) {
            streams.messages.say("-: input file is output file");
            break;
        }
        const bool goesOn =
            fromInput ? writer.decodeStream(STDIN_FILENO, streams.closed.input) : writer.decode(code);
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

int encode(const std::vector<std::string> &bits, bool json, StandardStreams &streams)
{
    std::uint32_t code = 0;
    bool undecodable = false;
    for (const std::string &text : bits) {
        if (const std::optional<int> bit = parseBit(withoutBlanksAround(text))) {
            code |= std::uint32_t{1} << *bit;
            continue;
        }
        undecodable = true;
        ErrorReport report;
        report.input = text;
        report.failure = "\"" + text + "\" is not a bit (0 to 31)";
        if (json)
            streams.output.write(formatJsonReport(report) + '\n');
        else
            streams.messages.say(*report.failure);
    }
    if (!undecodable)
        streams.output.write(json ? formatJsonEncoded(code) + '\n' : formatPlainEncoded(code));
    const int status = streams.print({});
    return status != EXIT_SUCCESS || !undecodable ? status : EXIT_UNDECODABLE;
}

} // namespace

std::optional<int> handle(int argc, char *argv[], WindowOptions &window)
{
    // First of all, before any file is opened that could take their numbers.
    const ClosedStandardStreams closed = guardStandardStreams();
    // Started without options, as from the desktop: nothing to read.
    if (argc <= 1)
        return std::nullopt;
    StandardStreams streams(closed);

    const auto usageError = [&streams](const std::string &message) {
        streams.messages.say(message);
        streams.messages.add(std::string("Try '") + PROGRAM_NAME + " --help'.");
        return EXIT_TROUBLE;
    };

    Arguments arguments;
    if (!parse(argc, argv, arguments))
        return usageError(arguments.errorText());
    if (arguments.isSet("help"))
        return streams.print(HELP);
    if (arguments.isSet("version"))
        return streams.print(std::string(PROGRAM_NAME) + " " QORT5_VERSION "\n");

    const std::vector<std::string> &codes = arguments.positional;
    const bool json = arguments.isSet("json");
    const int commands =
        int(arguments.isSet("decode")) + int(arguments.isSet("encode")) + int(arguments.isSet("table"));
    if (arguments.isSet("decode") && arguments.isSet("encode"))
        return usageError("--decode and --encode do not go together.");
    if (commands > 1)
        return usageError("--table goes with neither --decode nor --encode.");
    for (const std::string_view name : {"decode", "encode", "table"}) {
        if (!arguments.isSet(name))
            continue;
        // A window option would have taken the code after it as its value.
        if (const std::optional<std::string_view> windowOption = windowOptionGiven(arguments)) {
            std::string message = "-";
            message.append(*windowOption).append(" is an option of the window; it does not go with --");
            return usageError(message.append(name).append("."));
        }
    }
    if (arguments.isSet("decode")) {
        if (codes.empty())
            return usageError("--decode needs at least one CODE, or - for standard input.");
        return decode(codes, arguments.texts, json, streams);
    }
    if (arguments.isSet("encode")) {
        if (codes.empty())
            return usageError("--encode needs at least one BIT.");
        return encode(codes, json, streams);
    }
    if (json)
        return usageError("--json works only with --decode or --encode.");
    if (arguments.isSet("table")) {
        if (!codes.empty())
            return usageError("--table takes no CODE or BIT.");
        return printTable(arguments.texts, streams);
    }
    if (!codes.empty())
        return usageError("Codes are decoded only with --decode.");
    window.errorTextsPath = arguments.texts;
    return std::nullopt;
}

} // namespace CommandLine
