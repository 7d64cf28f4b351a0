#include "command_line.h"

#include "output_format.h"
#include "text_encoding.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CommandLine {
namespace {

// The help, laid out as the usual GNU-style tools lay theirs out.
const char *const HELP = R"HELP(Usage: qort5-decoder [options] [CODE...|BIT...|FILE...]
Shows which error conditions a QORT5 error code contains.
Without options, opens the decoder window.

Options:
  -h, --help         Show this help.
  -v, --version      Show the program's version.
  --decode           Print the active errors of each CODE instead of opening
                     the window. A CODE of - reads codes from standard input,
                     one per line.
  --encode           Print the code in which each BIT (0 to 31) is set, instead
                     of opening the window.
  --scan             Copy each line of each FILE (or of standard input) and
                     insert, right after each code found in it, its active
                     errors: [2 active: power low; sensor A].
  --changes          With --decode or --scan, tell only what changed from one
                     code to the next: + for a raised error, - for a cleared
                     one. The first code is compared with 00000000.
  --pattern <REGEX>  With --scan, find codes where REGEX matches instead: its
                     first group is the code. PCRE2 syntax (Perl's), matched
                     against a line's bytes.
  --json             With --decode, --encode or --scan, print one JSON object
                     per code, change or line.
  --texts <FILE>     Read the error texts from FILE instead of Qort5_Error.dat
                     beside the program. A FILE named *.csv or *.tsv is an
                     error table (see below).
  --table            Print the error definitions in use as an error table
                     (CSV), to fill in with a spreadsheet.

Arguments:
  CODE|BIT|FILE   An error code of 1 to 8 hexadecimal digits (with --decode),
                  a bit's number, 0 to 31 (with --encode), or a log file, -
                  for standard input (with --scan).

Examples:
  qort5-decoder --decode 00A0B0F1
  qort5-decoder --encode 0 4 5
  tail -f service.log | qort5-decoder --scan
  tail -f codes.log | qort5-decoder --decode --changes -
  qort5-decoder --scan --pattern 'ERR=(\w+)' service.log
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
With --decode, each argument or line is one code: blanks and tabs around it
are ignored; a code with any inside it cannot be decoded. With --json, such a
code is an object with "input" and "error"; other messages stay plain text on
standard error. With --scan, a code is 8 hexadecimal digits, after 0x or not,
with no letter, digit or _ right before or after it; or what --pattern's first
group matched. Lines are counted in each FILE; messages and JSON objects name
the FILE they come from.

Exit status: 0 when every code was decoded, 1 when some code could not be,
2 for a usage error, an unreadable input or texts file, a failed write, or
memory exhausted.
)HELP";

// Every option by each of its names. Qt's own, which reach the window's
// application object untouched, take a value or not as Qt's do.
struct Option {
    std::string_view name;
    std::string_view meaning; // the same for each name of one option
    bool takesValue = false;
    bool ofWindow = false;
    // An output format, chosen by this option alone; plain without one.
    const OutputFormat &(*format)() = nullptr;
};
constexpr Option OPTIONS[] = {{"h", "help"}, {"help", "help"}, {"v", "version"}, {"version", "version"},
    {"decode", "decode"}, {"encode", "encode"}, {"json", "json", false, false, jsonOutput}, {"texts", "texts", true},
    {"changes", "changes"}, {"scan", "scan"}, {"pattern", "pattern", true},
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
    std::optional<std::string> pattern;
    std::vector<std::string> positional;
    std::vector<std::string> unknown;
    std::string error; // wins over unknown options
    std::vector<std::string> forWindow;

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
    arguments.forWindow.emplace_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        arguments.forWindow.emplace_back(argument);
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
            // With the dashes typed; the name cut as an echoed code is: an
            // option can be as long as the system allows.
            constexpr std::size_t ECHO_BYTES = 1024;
            arguments.unknown.push_back(std::string(argument.substr(0, argument.size() - word.size()))
                + shortenedForEcho(word.substr(0, assignment), ECHO_BYTES));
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
            // Qt takes its own options' values only as the next argument.
            if (option->ofWindow) {
                arguments.forWindow.back() = argument.substr(0, argument.size() - word.size() + assignment);
                arguments.forWindow.push_back(value);
            }
        } else if (i + 1 < argc) {
            value = argv[++i];
            arguments.forWindow.push_back(value);
        } else {
            arguments.error = "Missing value after '" + std::string(argument) + "'.";
            continue;
        }
        if (option->meaning == "texts")
            arguments.texts = std::move(value);
        else if (option->meaning == "pattern")
            arguments.pattern = std::move(value);
    }
    return arguments.error.empty() && arguments.unknown.empty();
}

const OutputFormat &formatGiven(const Arguments &arguments)
{
    for (const Option &option : OPTIONS) {
        if (option.format != nullptr && arguments.isSet(option.meaning))
            return option.format();
    }
    return plainOutput();
}

std::optional<std::string_view> windowOptionGiven(const Arguments &arguments)
{
    for (const Option &option : OPTIONS) {
        if (option.ofWindow && arguments.isSet(option.meaning))
            return option.meaning;
    }
    return std::nullopt;
}

} // namespace

const char *helpText()
{
    return HELP;
}

// The usage rules, in the order their messages take precedence; the request
// when the command line keeps them all.
std::variant<Request, UsageError> read(int argc, char *argv[])
{
    Request request;
    // Started without options, as from the desktop: nothing to read.
    if (argc <= 1) {
        request.windowArguments.assign(argv, argv + argc);
        return request;
    }
    const auto usageError = [](std::string message) { return UsageError{std::move(message)}; };

    Arguments arguments;
    if (!parse(argc, argv, arguments))
        return usageError(arguments.errorText());
    if (arguments.isSet("help")) {
        request.mode = Mode::Help;
        return request;
    }
    if (arguments.isSet("version")) {
        request.mode = Mode::Version;
        return request;
    }

    const std::vector<std::string> &codes = arguments.positional;
    const OutputFormat &format = formatGiven(arguments);
    if (arguments.isSet("decode") && arguments.isSet("encode"))
        return usageError("--decode and --encode do not go together.");
    for (const std::string_view name : {"decode", "encode"}) {
        if (arguments.isSet(name) && arguments.isSet("scan"))
            return usageError(std::string("--scan and --").append(name).append(" do not go together."));
    }
    if (arguments.isSet("changes") && !arguments.isSet("decode") && !arguments.isSet("scan"))
        return usageError("--changes works only with --decode or --scan.");
    if (arguments.pattern && !arguments.isSet("scan"))
        return usageError("--pattern works only with --scan.");
    if (arguments.isSet("table") && (arguments.isSet("decode") || arguments.isSet("encode") || arguments.isSet("scan")))
        return usageError("--table goes with neither --decode, --encode nor --scan.");
    for (const std::string_view name : {"decode", "encode", "scan", "table"}) {
        if (!arguments.isSet(name))
            continue;
        // A window option would have taken the code after it as its value.
        if (const std::optional<std::string_view> windowOption = windowOptionGiven(arguments)) {
            std::string message = "-";
            message.append(*windowOption).append(" is an option of the window; it does not go with --");
            return usageError(message.append(name).append("."));
        }
    }
    // Reading a file that nothing uses would only fail where nothing was lost.
    if (arguments.isSet("encode") && arguments.isSet("texts"))
        return usageError("--texts does not go with --encode.");
    if (arguments.isSet("decode")) {
        if (codes.empty())
            return usageError("--decode needs at least one CODE, or - for standard input.");
        request.mode = Mode::Decode;
    } else if (arguments.isSet("scan")) {
        request.mode = Mode::Scan;
    } else if (arguments.isSet("encode")) {
        if (codes.empty())
            return usageError("--encode needs at least one BIT.");
        request.mode = Mode::Encode;
    } else if (&format != &plainOutput()) {
        return usageError("--json works only with --decode, --encode or --scan.");
    } else if (arguments.isSet("table")) {
        if (!codes.empty())
            return usageError("--table takes no CODE or BIT.");
        request.mode = Mode::Table;
    } else if (!codes.empty()) {
        return usageError("Codes are decoded only with --decode.");
    }
    request.format = &format;
    request.errorTextsPath = std::move(arguments.texts);
    request.changes = arguments.isSet("changes");
    request.pattern = std::move(arguments.pattern);
    request.operands = std::move(arguments.positional);
    request.windowArguments = std::move(arguments.forWindow);
    return request;
}

} // namespace CommandLine
