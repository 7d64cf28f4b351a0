/*
 * Turns the program's arguments into a Request naming one mode and its settings, or into a
 * UsageError carrying the message to print. parse walks the arguments once against the OPTIONS
 * table, accepting one dash or two, a value after = or as the next argument, and -- to end
 * options. It records which meanings were given, their values, the positional arguments, the
 * unknown names, and a copy of the command line for Qt. read then applies the usage rules in a
 * fixed order, so the first broken rule's message is the one shown. It hands the --watch settings
 * to readWatch, which checks numbers with wholeNumber and seconds.
 */
#include "command_line.h"

#include "output_format.h"
#include "serial_source.h"
#include "source_address.h"
#include "text_encoding.h"

#include <charconv>
#include <map>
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
  --pattern <REGEX>  With --scan, --history or --watch, find codes where REGEX
                     matches instead: its first group is the code. PCRE2
                     syntax (Perl's), matched against a line's bytes.
  --history          Read each FILE (or standard input) as a log and print
                     each error raised or cleared, with its time, then a
                     summary per error: episodes, first raised, last
                     cleared, active time in all and longest, still active.
  --time-pattern <REGEX>
                     With --history, or in logs that a --window opens, the
                     time is REGEX's first group (a stamp, or seconds since
                     1970), not the line's start.
  --unit-pattern <REGEX>
                     With --history, --watch or --scan --changes, REGEX's
                     first group names the device a line is from; each has
                     its own.
  --json             With --decode, --encode, --scan, --history or --watch,
                     print one JSON object per code, change, line, episode
                     or event.
  --texts <FILE>     Read the error texts from FILE instead of Qort5_Error.dat
                     beside the program. A FILE named *.csv or *.tsv is an
                     error table (see below).
  --table            Print the error definitions in use as an error table
                     (CSV), to fill in with a spreadsheet.
  --separator <SEP>  With --table, separate the fields with SEP (',', ';' or
                     a tab) and begin with a UTF-8 byte order mark: ';' is
                     what Excel opens as columns where ',' is a decimal mark.
  --export-html <FILE>
                     Write the decoder as one offline web page to FILE (- for
                     standard output), with the error texts in use (--texts):
                     it works from a file, a phone or an intranet server,
                     and asks for nothing from anywhere.
  --qr <CODE>        Print the link that opens the page decoded at CODE, and
                     a QR code of it. The page's address is --base-url, or
                     the file that --export-html writes.
  --base-url <URL>   With --qr, the page's address (http:, https: or file:).
  --qr-png <FILE>    With --qr, draw the QR code into FILE as a PNG instead.
  --watch <SOURCE>   Follow SOURCE until interrupted, printing what --changes
                     prints, each change after the time it was seen, and
                     when SOURCE is lost, back or stale (see below).
  --baud <N>         With --watch, a serial port's or modbus-rtu's rate in
                     bits per second: 1200, 2400, 4800, 9600 (the default),
                     19200, 38400, 57600, 115200, 230400, 460800 or 921600;
                     always 8N1.
  --register <N>     With --watch on Modbus, the first of the two 16-bit
                     registers that hold the code (default 0).
  --word-order <high-first|low-first>
                     Whether the first register holds the code's high word
                     (the default) or its low word.
  --input-registers  Read input registers instead of holding registers.
  --unit <ID>        The Modbus unit (slave) to ask (default 1).
  --interval <SECONDS>  How often Modbus is read (default 1).
  --stale <SECONDS>  With --watch, say "stale" after this long without a code
                     (default: 3 intervals for Modbus, never for lines).
  --window           With --watch, open the window following SOURCE: its field
                     and grid show the live code. --pattern and --time-pattern
                     apply to the logs it opens too.

Arguments:
  CODE|BIT|FILE   An error code of 1 to 8 hexadecimal digits (with --decode),
                  a bit's number, 0 to 31 (with --encode), or a log file, -
                  for standard input (with --scan or --history).

Examples:
  qort5-decoder --decode 00A0B0F1
  qort5-decoder --encode 0 4 5
  tail -f service.log | qort5-decoder --scan
  tail -f codes.log | qort5-decoder --decode --changes -
  qort5-decoder --scan --pattern 'ERR=(\w+)' service.log
  qort5-decoder --history --unit-pattern 'unit=(\d+)' gateway.log
  qort5-decoder --decode --json - < codes.txt | jq .
  qort5-decoder --table > errors.csv
  qort5-decoder --table --separator ';' > Fehler.csv
  qort5-decoder --export-html decoder.html --texts errors.csv
  qort5-decoder --qr 00A0B0F1 --base-url https://intranet/decoder.html
  qort5-decoder --watch /dev/ttyUSB0 --baud 115200
  qort5-decoder --watch modbus-tcp:192.168.1.20 --register 100 --json

An error table is a CSV file (RFC 4180; separator the first ',', ';' or tab
of the header, or a first line sep=;; UTF-8, Windows-1252 or UTF-16 with a
byte order mark) whose header names the columns bit (0 to 31, or a mask such
as 0x00000400 or 00000400) and text, and may name severity, cause and remedy
(or Schweregrad, Ursache, Abhilfe); any other column is named on standard
error and not read:
  bit;text;severity;cause;remedy
  10;Overtemperature;fault;Fan blocked;"Clean the fan.
  Restart the device."
A table that breaks these rules is refused with its line and row. Each active
error prints "BIT MASK TEXT", then "severity:", "cause:" and "remedy:" lines
where the table has them; a bit that no line or row defines prints "(no text)"
(with --json, "text":null).

A code is 1 to 8 hexadecimal digits, read as a number (AB is 000000AB).
With --decode, each argument or line is one code: blanks and tabs around it
are ignored; a code with any inside it cannot be decoded. With --json, such a
code is an object with "input" and "error"; other messages stay plain text on
standard error. With --scan, a code is 8 hexadecimal digits, after 0x or not,
with no letter, digit or _ right before or after it; or what --pattern's first
group matched. Lines are counted in each FILE; messages and JSON objects name
the FILE they come from.

With --history, a line's time is the stamp at its start: RFC 3339 or ISO 8601
(2026-12-17T21:43:09.123+01:00), journalctl's short-iso, or syslog's and
journalctl's short (Dec 17 21:43:09, the year from the FILE's last change);
a line without one takes the time of the last line that had one. Without any,
times are line numbers (at line 12, after 3 lines).

--watch follows a SOURCE: a log file (as tail -F follows it: appended lines,
a file cut short, renamed and made again, or not made yet), - for standard
input, a serial port (a terminal device: a path in /dev, or a link to one),
tcp:HOST:PORT (lines from a serial-to-network gateway), modbus-tcp:HOST[:PORT]
(port 502 by default) or modbus-rtu:DEVICE. Codes are found in lines as --scan
finds them; Modbus holds one in two registers. A change prints as
  2026-12-17T21:43:09.123+01:00 00A0B0F1
then its + and - lines; the first code prints all its active errors. A
source's events print as "TIME lost: REASON", "TIME back" and "TIME stale";
with --json, a change is the --changes object with "time", and an event
{"time":...,"event":"lost","reason":...}. Times are local, RFC 3339. A lost
source is tried again, less often each time, up to every 4 seconds; the watch
ends on Ctrl+C (SIGINT) or SIGTERM with status 0, or at standard input's end.
With --history, a watch prints each error raised or cleared as it happens
instead of the changes, and when it ends, each error's summary.

Exit status: 0 when every code was decoded, 1 when some code could not be,
2 for a usage error, an unreadable input or texts file, a failed write, or
memory exhausted.
)HELP";

// Every option by each of its names. Qt's own, which reach the window's
// application object untouched, take a value or not as Qt's do.
struct Option {
    // The name as typed after its dashes and before any '='; knownOption matches it exactly and
    // with case.
    std::string_view name;
    // The key stored in Arguments::given and Arguments::values, so -h and --help both set "help".
    std::string_view meaning; // the same for each name of one option
    bool takesValue = false;
    // Marks Qt's own options; read rejects them in every terminal mode and names the first one
    // found in table order.
    bool ofWindow = false;
    // An output format, chosen by this option alone; plain without one.
    const OutputFormat &(*format)() = nullptr;
};
// Searched front to back by knownOption, formatGiven and windowOptionGiven, so table order decides
// which option those last two report. Only the json entry carries a format.
constexpr Option OPTIONS[] = {{"h", "help"}, {"help", "help"}, {"v", "version"}, {"version", "version"},
    {"decode", "decode"}, {"encode", "encode"}, {"json", "json", false, false, jsonOutput},
    {"texts", "texts", true}, {"changes", "changes"}, {"scan", "scan"}, {"pattern", "pattern", true},
    {"history", "history"}, {"time-pattern", "time-pattern", true}, {"unit-pattern", "unit-pattern", true},
    {"table", "table"}, {"separator", "separator", true}, {"export-html", "export-html", true},
    {"qr", "qr", true}, {"base-url", "base-url", true}, {"qr-png", "qr-png", true},
    {"window", "window"}, {"watch", "watch", true}, {"baud", "baud", true}, {"register", "register", true},
    {"word-order", "word-order", true}, {"input-registers", "input-registers"}, {"unit", "unit", true},
    {"interval", "interval", true}, {"stale", "stale", true},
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
    // Meanings, not names as typed; the views point at the string literals in OPTIONS, which live
    // for the whole program.
    std::set<std::string_view> given;
    // These fields stay empty optionals when the option is absent, so an empty value such as
    // --export-html "" can still be told apart and refused. A repeated option keeps its last
    // value.
    std::optional<std::string> texts;
    std::optional<std::string> pattern;
    std::optional<std::string> pagePath;
    std::optional<std::string> qrCode;
    std::optional<std::string> baseUrl;
    std::optional<std::string> qrPngPath;
    std::optional<std::string> separator;
    std::optional<std::string> timePattern;
    std::optional<std::string> unitPattern;
    // Keyed by meaning, e.g. "watch", "baud" or "interval"; a repeated option keeps its last value
    // here too.
    std::map<std::string_view, std::string> values; // of the other options with one
    // Holds every argument not taken as an option: words without a leading dash, a lone "-"
    // meaning standard input, and everything after "--".
    std::vector<std::string> positional;
    // Each entry is the dashes as typed plus the name cut for echoing; the value after '=' is
    // never echoed.
    std::vector<std::string> unknown;
    // Each new error overwrites the last one, so only the last missing or unexpected value is
    // reported.
    std::string error; // wins over unknown options
    // argv[0] followed by every argument, with a Qt option's "name=value" split into two entries
    // because Qt reads its values only as the next argument.
    std::vector<std::string> forWindow;

    // Takes a meaning, so isSet("help") is true for -h, --h, -help and --help.
    [[nodiscard]] bool isSet(std::string_view name) const { return given.contains(name); }

    // Called only after parse has failed. An error takes priority, then the unknown names are
    // listed. For example {"--foo", "-x"} gives "Unknown options: --foo, -x.".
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

// Returns the table entry for a name stripped of dashes and of any "=value", or nullptr when no
// entry has that exact name.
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
    // Set by "--"; from then on every argument, even one starting with '-', is positional.
    bool onlyPositional = false;
    arguments.forWindow.emplace_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Appended before the argument is classified, so positionals and "--" reach the window's
        // application object too.
        arguments.forWindow.emplace_back(argument);
        // An empty argument and a lone "-" are shorter than 2 and count as positional; "-" is how
        // a CODE or FILE asks for standard input.
        if (onlyPositional || argument.size() < 2 || argument.front() != '-') {
            arguments.positional.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyPositional = true;
            continue;
        }
        // Strips one dash or two, so -help, --h and -json are all accepted. "---x" leaves "-x",
        // which no entry matches.
        const std::string_view word = argument.substr(argument.starts_with("--") ? 2 : 1);
        // npos when there is no '='; substr(0, npos) then yields the whole word as the name.
        const std::size_t assignment = word.find('=');
        const Option *option = knownOption(word.substr(0, assignment));
        if (!option) {
            // With the dashes typed; the name cut as an echoed code is: an
            // option can be as long as the system allows.
            constexpr std::size_t ECHO_BYTES = 1024;
            // argument.size() - word.size() is the number of dashes typed, so "--colour=red" is
            // reported as "--colour" without its value.
            arguments.unknown.push_back(std::string(argument.substr(0, argument.size() - word.size()))
                + shortenedForEcho(word.substr(0, assignment), ECHO_BYTES));
            continue;
        }
        // Recorded before the value is checked, so an option with a missing or unexpected value
        // still counts as given. That is harmless, because parse then fails.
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
                // For "-style=fusion" the entry "-style=fusion" becomes "-style", and "fusion"
                // follows as its own entry.
                arguments.forWindow.back() = argument.substr(0, argument.size() - word.size() + assignment);
                arguments.forWindow.push_back(value);
            }
        } else if (i + 1 < argc) {
            // The next argument is taken as the value whatever it looks like, so "--texts -x"
            // reads "-x". The index moves past it so the loop does not parse it again.
            value = argv[++i];
            arguments.forWindow.push_back(value);
        } else {
            // Only reachable on the last argument, so the loop ends right after.
            arguments.error = "Missing value after '" + std::string(argument) + "'.";
            continue;
        }
        // The options that Request carries by name get their own fields; every other valued option
        // (watch, baud, register, unit, word-order, interval, stale, and Qt's) goes into values.
        if (option->meaning == "texts")
            arguments.texts = std::move(value);
        else if (option->meaning == "pattern")
            arguments.pattern = std::move(value);
        else if (option->meaning == "export-html")
            arguments.pagePath = std::move(value);
        else if (option->meaning == "qr")
            arguments.qrCode = std::move(value);
        else if (option->meaning == "base-url")
            arguments.baseUrl = std::move(value);
        else if (option->meaning == "qr-png")
            arguments.qrPngPath = std::move(value);
        else if (option->meaning == "separator")
            arguments.separator = std::move(value);
        else if (option->meaning == "time-pattern")
            arguments.timePattern = std::move(value);
        else if (option->meaning == "unit-pattern")
            arguments.unitPattern = std::move(value);
        else
            arguments.values[option->meaning] = std::move(value);
    }
    // parse never stops early, so every unknown option on the line is gathered into one message.
    return arguments.error.empty() && arguments.unknown.empty();
}

// Returns the format of the first option in table order that has one and was given, else plain.
// read compares the result by address with plainOutput() to tell whether --json was given.
const OutputFormat &formatGiven(const Arguments &arguments)
{
    for (const Option &option : OPTIONS) {
        if (option.format != nullptr && arguments.isSet(option.meaning))
            return option.format();
    }
    return plainOutput();
}

// Returns the first Qt option given, in table order, as its meaning; callers put one dash in front
// of it for their messages.
std::optional<std::string_view> windowOptionGiven(const Arguments &arguments)
{
    for (const Option &option : OPTIONS) {
        if (option.ofWindow && arguments.isSet(option.meaning))
            return option.meaning;
    }
    return std::nullopt;
}

// An address that a link and a QR code may carry: a web page's or a file's,
// never a script's (javascript:), and nothing that would end or break it.
bool isLinkAddress(std::string_view address)
{
    const auto startsWithIgnoringCase = [address](std::string_view scheme) {
        if (address.size() < scheme.size())
            return false;
        for (std::size_t at = 0; at < scheme.size(); ++at) {
            if ((address[at] | 0x20) != scheme[at])
                return false;
        }
        return true;
    };
    if (!startsWithIgnoringCase("http://") && !startsWithIgnoringCase("https://")
        && !startsWithIgnoringCase("file:"))
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || c == '#')
            return false;
    }
    return true;
}

// A whole number from low to high, in decimal digits.
std::optional<long> wholeNumber(std::string_view text, long low, long high)
{
    // from_chars accepts a leading '-' but no '+' and no blanks. Overflow comes back as an error,
    // and the end check refuses trailing text, so "9600x" fails. Leading zeros are allowed: "0300"
    // is 300.
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low
        || value > high)
        return std::nullopt;
    return value;
}

// Seconds, more than 0 and at most a day, to the millisecond: 1, 0.5, 2.25.
std::optional<std::chrono::milliseconds> seconds(std::string_view text)
{
    // Worked cases: "2.25" splits into "2" and "25"; the "25" is padded to "250" thousandths,
    // giving 2250 ms. ".5" gives 0 whole seconds and 500 ms.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Refuses an empty text or a lone ".", a trailing point as in "1.", and more than three
    // decimals, so "0.0005" is refused, not rounded.
    if ((whole.empty() && fraction.empty()) || fraction.size() > 3
        || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    // Whole seconds are capped at a day before they are multiplied by 1000, so the product easily
    // fits in a long.
    constexpr long DAY = 86400;
    const std::optional<long> wholeSeconds =
        whole.empty() ? std::optional<long>(0) : wholeNumber(whole, 0, DAY);
    std::string thousandths(fraction);
    // Pads with zeros to three digits, so the fraction reads as milliseconds. A sign in the
    // fraction, as in "1.-5", pads to "-50", which the 0 to 999 range then refuses.
    thousandths.resize(3, '0');
    const std::optional<long> milliseconds = wholeNumber(thousandths, 0, 999);
    if (!wholeSeconds || !milliseconds)
        return std::nullopt;
    const std::chrono::milliseconds value(*wholeSeconds * 1000 + *milliseconds);
    // "0" and "0.000" give zero and are refused. "86400" is allowed, but "86400.001" is 86400001
    // ms, which is over a day.
    if (value.count() == 0 || value > std::chrono::seconds(DAY))
        return std::nullopt;
    return value;
}

// --watch's options, read into request; a usage error's words, or none.
std::optional<std::string> readWatch(const Arguments &arguments, Request &request)
{
    // Watch mode reads only its SOURCE, so any CODE, BIT or FILE is a usage error.
    if (!arguments.positional.empty())
        return "--watch takes no CODE, BIT or FILE.";
    // The value is always there: read calls this only when --watch was given, and a --watch with
    // no value has already failed in parse.
    const std::string &source = arguments.values.at("watch");
    const std::optional<SourceAddress> address = SourceAddress::read(source);
    if (!address)
        return "--watch: '" + shortenedForEcho(source, 1024) + "' names no source.";
    // Each setting below is written only when its option was given; otherwise Request's own value
    // stays.
    SourceSettings &settings = request.sourceSettings;
    const auto valueOf = [&arguments](std::string_view name) -> const std::string * {
        const auto found = arguments.values.find(name);
        return found == arguments.values.end() ? nullptr : &found->second;
    };
    // A window also opens logs, where a pattern means something.
    if (address->isModbus() && arguments.pattern && !arguments.isSet("window"))
        return std::string("--pattern does not go with a Modbus source.");
    if (address->isModbus() && arguments.unitPattern)
        return std::string("--unit-pattern does not go with a Modbus source.");
    // --stale and --baud are not in this list: --stale applies to every source, and --baud is
    // checked on its own against serial sources below.
    for (const std::string_view name : {"register", "word-order", "unit", "interval", "input-registers"}) {
        if (!address->isModbus() && arguments.isSet(name))
            return "--" + std::string(name) + " works only with a Modbus source.";
    }
    // Path sources count as serial, so --baud is accepted with any path, whether it names a log
    // file or a terminal device.
    const bool serial =
        address->kind == SourceAddress::Kind::Path || address->kind == SourceAddress::Kind::ModbusRtu;
    if (const std::string *baud = valueOf("baud")) {
        if (!serial)
            return std::string("--baud works only with a serial port or modbus-rtu:DEVICE.");
        // The range check comes first, so negative or huge values fail before isKnownBaud and the
        // cast to int below is always in range.
        const std::optional<long> rate = wholeNumber(*baud, 1, 4000000);
        if (!rate || !SerialSource::isKnownBaud(*rate)) {
            // Lists the known rates with commas and " or " before the last one, so the message
            // shows every rate that would be accepted.
            std::string rates;
            for (const int known : SerialSource::BAUD_RATES) {
                if (!rates.empty())
                    rates += known == SerialSource::BAUD_RATES.back() ? " or " : ", ";
                rates += std::to_string(known);
            }
            return "--baud: '" + shortenedForEcho(*baud, 1024) + "' is not a baud rate: " + rates + ".";
        }
        settings.baud = int(*rate);
    }
    if (const std::string *first = valueOf("register")) {
        // Capped at 65534 because the code spans this register and the next, and the next must
        // still be a 16-bit register number.
        const std::optional<long> number = wholeNumber(*first, 0, 65534);
        if (!number)
            return "--register: '" + shortenedForEcho(*first, 1024) + "' is not a register (0 to 65534).";
        settings.firstRegister = int(*number);
    }
    if (const std::string *unit = valueOf("unit")) {
        // A Modbus unit is one byte, hence 0 to 255.
        const std::optional<long> number = wholeNumber(*unit, 0, 255);
        if (!number)
            return "--unit: '" + shortenedForEcho(*unit, 1024) + "' is not a unit (0 to 255).";
        settings.unit = int(*number);
    }
    if (const std::string *order = valueOf("word-order")) {
        // Compared exactly and with case, so "High-First" is refused.
        if (*order != "high-first" && *order != "low-first")
            return std::string("--word-order is high-first or low-first.");
        settings.lowWordFirst = *order == "low-first";
    }
    // Always written, so it is false when the flag is absent.
    settings.inputRegisters = arguments.isSet("input-registers");
    for (const std::string_view name : {"interval", "stale"}) {
        const std::string *text = valueOf(name);
        if (text == nullptr)
            continue;
        const std::optional<std::chrono::milliseconds> value = seconds(*text);
        if (!value)
            return "--" + std::string(name) + ": '" + shortenedForEcho(*text, 1024)
                + "' is not a time in seconds (more than 0, at most 86400).";
        (name == "interval" ? settings.interval : settings.stale.emplace()) = *value;
    }
    // The source is kept as typed; SourceAddress::read was used here only to check it and to pick
    // the rules above.
    request.source = source;
    request.watchHistory = arguments.isSet("history");
    // read turns Watch into Window afterwards when --window was given.
    request.mode = Mode::Watch;
    return std::nullopt;
}

} // namespace

// Returns the usage text shown for -h and --help.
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
    // Parse errors come before everything else, so "--help --bogus" reports the unknown option
    // instead of showing the help.
    if (!parse(argc, argv, arguments))
        return usageError(arguments.errorText());
    // Help wins over version, and both win over every later rule: "--help --decode" shows the help
    // without checking that --decode has a CODE.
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
    // --export-html and --qr are checked first and return early, so none of the rules after this
    // block apply to them.
    if (arguments.pagePath || arguments.qrCode) {
        for (const std::string_view name :
            {"decode", "encode", "scan", "table", "changes", "pattern", "json"}) {
            if (arguments.isSet(name))
                return usageError(
                    std::string("--").append(name).append(" goes with neither --export-html nor --qr."));
        }
        // The message puts one dash before the option, e.g. "-style is an option of the window;
        // ...".
        if (const std::optional<std::string_view> windowOption = windowOptionGiven(arguments))
            return usageError(
                std::string("-")
                    .append(*windowOption)
                    .append(" is an option of the window; it does not go with --export-html or --qr."));
        if (!codes.empty())
            return usageError("--export-html and --qr take no other CODE or FILE.");
        // Only an explicitly empty value gets here; a missing value has already failed in parse.
        if (arguments.pagePath && arguments.pagePath->empty())
            return usageError("--export-html needs a FILE, or - for standard output.");
        if (arguments.qrCode && !arguments.baseUrl && !arguments.pagePath)
            return usageError("--qr needs --base-url URL, or --export-html FILE for a page to link to.");
        if (arguments.qrCode && arguments.baseUrl && arguments.pagePath)
            return usageError("--qr links to --base-url or to the page of --export-html, not to both.");
        if (arguments.qrCode && arguments.pagePath && *arguments.pagePath == "-")
            return usageError("--qr cannot link to a page written to standard output.");
    }
    // Checked outside the block above, because without --qr and --export-html that block is
    // skipped.
    if (arguments.baseUrl && !arguments.qrCode)
        return usageError("--base-url works only with --qr.");
    if (arguments.qrPngPath && !arguments.qrCode)
        return usageError("--qr-png works only with --qr.");
    if (arguments.baseUrl && !isLinkAddress(*arguments.baseUrl))
        return usageError(
            "--base-url takes an http:, https: or file: address without '#', blanks or control characters.");
    if (arguments.pagePath || arguments.qrCode) {
        // --qr wins when both are given: its page address is then the file that --export-html
        // writes.
        request.mode = arguments.qrCode ? Mode::Qr : Mode::ExportHtml;
        request.errorTextsPath = std::move(arguments.texts);
        request.pagePath = std::move(arguments.pagePath);
        request.qrCode = std::move(arguments.qrCode);
        request.baseUrl = std::move(arguments.baseUrl);
        request.qrPngPath = std::move(arguments.qrPngPath);
        request.format = &format;
        return request;
    }
    // The pairwise conflicts run from here on, and their order decides which message wins when
    // several rules are broken at once.
    if (arguments.isSet("decode") && arguments.isSet("encode"))
        return usageError("--decode and --encode do not go together.");
    for (const std::string_view name : {"decode", "encode"}) {
        if (arguments.isSet(name) && arguments.isSet("scan"))
            return usageError(std::string("--scan and --").append(name).append(" do not go together."));
    }
    for (const std::string_view name : {"decode", "encode", "scan", "table"}) {
        if (arguments.isSet(name) && arguments.isSet("history"))
            return usageError(std::string("--history and --").append(name).append(" do not go together."));
    }
    for (const std::string_view name : {"decode", "encode", "scan", "table"}) {
        if (arguments.isSet(name) && arguments.isSet("watch"))
            return usageError(std::string("--watch and --").append(name).append(" do not go together."));
    }
    // These options only configure a watched source, so without --watch they are refused before
    // any mode is chosen.
    for (const std::string_view name :
        {"baud", "register", "word-order", "input-registers", "unit", "interval", "stale"}) {
        if (arguments.isSet(name) && !arguments.isSet("watch"))
            return usageError(std::string("--").append(name).append(" works only with --watch."));
    }
    if (arguments.isSet("changes") && !arguments.isSet("decode") && !arguments.isSet("scan")
        && !arguments.isSet("watch"))
        return usageError("--changes works only with --decode or --scan.");
    if (arguments.pattern && !arguments.isSet("scan") && !arguments.isSet("history") && !arguments.isSet("watch"))
        return usageError("--pattern works only with --scan.");
    if (arguments.separator && !arguments.isSet("table"))
        return usageError("--separator works only with --table.");
    // Only the exact one-character strings pass, and a tab must be a real tab character; this is
    // what makes front() below safe.
    if (arguments.separator && *arguments.separator != "," && *arguments.separator != ";"
        && *arguments.separator != "\t")
        return usageError("--separator takes ',', ';' or a tab.");
    // The window opens logs too: it takes where their times sit.
    const bool windowReadsLogs = arguments.isSet("window") && arguments.isSet("watch");
    // Here --history --watch --time-pattern X is refused, because without --window the watch reads
    // its times as it sees them.
    if (arguments.isSet("time-pattern") && arguments.isSet("watch") && !windowReadsLogs)
        return usageError("--time-pattern goes with --watch only in the window (--window).");
    if (arguments.timePattern && !arguments.isSet("history") && !windowReadsLogs)
        return usageError("--time-pattern works only with --history.");
    // Allowed with --history, with --watch, or with --scan together with --changes; every other
    // mode fails here.
    if (arguments.unitPattern && !arguments.isSet("history") && !arguments.isSet("watch")
        && !(arguments.isSet("scan") && arguments.isSet("changes")))
        return usageError("--unit-pattern works only with --history, --watch or --scan --changes.");
    if (arguments.unitPattern && arguments.isSet("window"))
        return usageError("--unit-pattern does not go with --window.");
    if (arguments.isSet("table") && (arguments.isSet("decode") || arguments.isSet("encode") || arguments.isSet("scan")))
        return usageError("--table goes with neither --decode, --encode nor --scan.");
    for (const std::string_view name : {"decode", "encode", "scan", "history", "table"}) {
        // A window following a source shows its history anyway.
        if (name == "history" && arguments.isSet("watch"))
            continue;
        if (arguments.isSet(name) && arguments.isSet("window"))
            return usageError(std::string("--window and --").append(name).append(" do not go together."));
    }
    if (arguments.isSet("window") && !arguments.isSet("watch"))
        return usageError("--window works only with --watch.");
    // The address comparison is true only when formatGiven found --json.
    if (arguments.isSet("window") && &format != &plainOutput())
        return usageError("--json does not go with --window.");
    for (const std::string_view name : {"decode", "encode", "scan", "history", "table", "watch"}) {
        // The window's own options go with the window it opens.
        if (!arguments.isSet(name) || arguments.isSet("window"))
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
    // The conflicts above leave at most one of these modes set, except --history with --watch,
    // which is the watch branch with watchHistory turned on.
    if (arguments.isSet("watch")) {
        if (const std::optional<std::string> rule = readWatch(arguments, request))
            return usageError(*rule);
        if (arguments.isSet("window"))
            request.mode = Mode::Window;
    } else if (arguments.isSet("decode")) {
        // A lone "-" counts as a CODE here; it stands for standard input.
        if (codes.empty())
            return usageError("--decode needs at least one CODE, or - for standard input.");
        request.mode = Mode::Decode;
    } else if (arguments.isSet("scan")) {
        request.mode = Mode::Scan;
    } else if (arguments.isSet("history")) {
        request.mode = Mode::History;
    } else if (arguments.isSet("encode")) {
        if (codes.empty())
            return usageError("--encode needs at least one BIT.");
        request.mode = Mode::Encode;
    } else if (&format != &plainOutput()) {
        return usageError("--json works only with --decode, --encode, --scan, --history or --watch.");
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
    if (arguments.separator)
        request.separator = arguments.separator->front();
    request.timePattern = std::move(arguments.timePattern);
    request.unitPattern = std::move(arguments.unitPattern);
    request.operands = std::move(arguments.positional);
    // The full copy, with Qt's "name=value" options split, goes to the window even in terminal
    // modes.
    request.windowArguments = std::move(arguments.forWindow);
    return request;
}

} // namespace CommandLine
