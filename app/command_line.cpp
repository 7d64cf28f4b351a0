#include "command_line.h"

#include "byte_streams.h"
#include "cell_texts.h"
#include "error_code_decoder.h"
#include "error_report.h"
#include "error_text_file.h"
#include "report_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <span>

#include <unistd.h>

namespace CommandLine {
namespace {

constexpr int EXIT_UNDECODABLE = 1;
constexpr int EXIT_TROUBLE = 2; // a usage error, unreadable input, a failed write

const char *const HELP_EPILOGUE = R"(
Examples:
  qort5-decoder --decode 00A0B0F1
  qort5-decoder --encode 0 4 5
  tail -f service.log | grep --line-buffered -oE '[0-9A-Fa-f]{8}' | qort5-decoder --decode -
  qort5-decoder --decode --json - < codes.txt | jq .

A code is 1 to 8 hexadecimal digits, read as a number (AB is 000000AB).
Blanks and tabs around a code are ignored; a code with any inside it cannot
be decoded. With --json, such a code is an object with "input" and "error";
other messages stay plain text on standard error.

Exit status: 0 when every code was decoded, 1 when some code could not be,
2 for a usage error, an unreadable input or texts file, or a failed write.
)";

// Qt's own options, which reach QApplication untouched.
constexpr const char *QT_OPTIONS_WITH_VALUE[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display",
    "name", "style", "stylesheet", "qmljsdebugger"};
constexpr const char *QT_FLAG_OPTIONS[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

const char *windowOptionGiven(const QCommandLineParser &parser)
{
    for (const auto &names : {std::span<const char *const>(QT_OPTIONS_WITH_VALUE),
             std::span<const char *const>(QT_FLAG_OPTIONS)}) {
        for (const char *name : names) {
            if (parser.isSet(QString::fromLatin1(name)))
                return name;
        }
    }
    return nullptr;
}

// Arguments are bytes: read as Latin-1, every byte survives the parser and
// comes back out of toLatin1() as it was given.
QStringList arguments(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLatin1(argv[i]);
    return list;
}

std::string bytes(const QString &argument)
{
    return argument.toLatin1().toStdString();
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
        output.append(text);
        if (output.flush())
            return EXIT_SUCCESS;
        messages.say("write error: " + output.failure());
        return EXIT_TROUBLE;
    }
};

std::vector<std::string> loadTexts(
    const std::optional<std::string> &errorTextsPath, StandardStreams &streams, bool &unreadable)
{
    CellTexts cells = loadCellTexts(executablePath(), errorTextsPath);
    if (cells.failure) {
        const LoadingReport report = loadingReport(cells.failure->path, cells.failure->failure, true);
        streams.messages.say(report.heading);
        streams.messages.say(report.failure);
        // A file the user named is part of the request; the one beside the
        // program only labels the bits.
        unreadable = errorTextsPath.has_value();
    }
    return std::move(cells.texts);
}

int decode(const QStringList &codes, const std::optional<std::string> &errorTextsPath, bool json,
    StandardStreams &streams)
{
    bool unreadable = false;
    const std::vector<std::string> texts = loadTexts(errorTextsPath, streams, unreadable);
    if (unreadable)
        return EXIT_TROUBLE;

    const ReportFormatter formatter(
        texts, json ? ReportFormat::Json : ReportFormat::Plain, isTerminal(STDOUT_FILENO));
    ReportWriter writer(formatter, streams.output, streams.messages);
    bool inputIsOutput = false;
    for (const QString &code : codes) {
        const bool fromInput = code == QLatin1String("-");
        // As cat refuses it: every report read back would be decoded again.
        inputIsOutput = fromInput && sameRegularFile(STDIN_FILENO, STDOUT_FILENO);
        if (inputIsOutput) {
            streams.messages.say("-: input file is output file");
            break;
        }
        const bool goesOn =
            fromInput ? writer.decodeStream(STDIN_FILENO, streams.closed.input) : writer.decode(bytes(code));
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

int encode(const QStringList &bits, bool json, StandardStreams &streams)
{
    std::uint32_t code = 0;
    bool undecodable = false;
    for (const QString &argument : bits) {
        const std::string text = bytes(argument);
        if (const std::optional<int> bit = parseBit(withoutBlanksAround(text))) {
            code |= std::uint32_t{1} << *bit;
            continue;
        }
        undecodable = true;
        ErrorReport report;
        report.input = text;
        report.failure = "\"" + text + "\" is not a bit (0 to 31)";
        if (json)
            streams.output.append(formatJsonReport(report) + '\n');
        else
            streams.messages.say(*report.failure);
    }
    if (!undecodable)
        streams.output.append(json ? formatJsonEncoded(code) + '\n' : formatPlainEncoded(code));
    const int status = streams.print({});
    return status != EXIT_SUCCESS || !undecodable ? status : EXIT_UNDECODABLE;
}

} // namespace

std::string executablePath()
{
    std::string path = runningExecutablePath();
    if (path.empty() && QCoreApplication::instance())
        path = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    return path;
}

std::optional<int> handle(int argc, char *argv[], WindowOptions &window)
{
    // First of all, before any file is opened that could take their numbers.
    const ClosedStandardStreams closed = guardStandardStreams();
    // Started without options, as from the desktop: nothing to read.
    if (argc <= 1)
        return std::nullopt;
    StandardStreams streams(closed);

    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform xcb, -reverse).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Shows which error conditions a QORT5 error code contains.\n"
                       "Without options, opens the decoder window."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the program's version."));
    const QCommandLineOption decodeOption(QStringLiteral("decode"),
        QStringLiteral("Print the active errors of each CODE instead of opening the window. "
                       "A CODE of - reads codes from standard input, one per line."));
    const QCommandLineOption encodeOption(QStringLiteral("encode"),
        QStringLiteral("Print the code in which each BIT (0 to 31) is set, instead of opening the window."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
        QStringLiteral("With --decode or --encode, print one JSON object per code and line."));
    const QCommandLineOption textsOption(QStringLiteral("texts"),
        QStringLiteral("Read the error texts from FILE instead of Qort5_Error.dat beside the program."),
        QStringLiteral("FILE"));
    parser.addOptions({help, version, decodeOption, encodeOption, jsonOption, textsOption});
    parser.addPositionalArgument(QStringLiteral("CODE|BIT"),
        QStringLiteral(
            "An error code of 1 to 8 hexadecimal digits (with --decode), or a bit's number, 0 to 31 "
            "(with --encode)."),
        QStringLiteral("[CODE...|BIT...]"));
    for (const char *name : QT_OPTIONS_WITH_VALUE) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char *name : QT_FLAG_OPTIONS) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }

    const auto usageError = [&streams](const std::string &message) {
        streams.messages.say(message);
        streams.messages.add(std::string("Try '") + PROGRAM_NAME + " --help'.");
        return EXIT_TROUBLE;
    };

    if (!parser.parse(arguments(argc, argv)))
        return usageError(bytes(parser.errorText()));
    if (parser.isSet(help)) {
        return streams.print(
            parser.helpText()
                .replace(QStringLiteral("<executable_name>"), QString::fromLatin1(PROGRAM_NAME))
                .toStdString()
            + HELP_EPILOGUE);
    }
    if (parser.isSet(version))
        return streams.print(std::string(PROGRAM_NAME) + " " QORT5_VERSION "\n");

    std::optional<std::string> errorTextsPath;
    if (parser.isSet(textsOption))
        errorTextsPath = bytes(parser.value(textsOption));
    const QStringList codes = parser.positionalArguments();
    if (parser.isSet(decodeOption) && parser.isSet(encodeOption))
        return usageError("--decode and --encode do not go together.");
    for (const auto &[option, name] :
        {std::pair(&decodeOption, "--decode"), std::pair(&encodeOption, "--encode")}) {
        if (!parser.isSet(*option))
            continue;
        // A window option would have taken the code after it as its value.
        if (const char *windowOption = windowOptionGiven(parser))
            return usageError(std::string("-") + windowOption
                + " is an option of the window; it does not go with " + name + ".");
    }
    if (parser.isSet(decodeOption)) {
        if (codes.isEmpty())
            return usageError("--decode needs at least one CODE, or - for standard input.");
        return decode(codes, errorTextsPath, parser.isSet(jsonOption), streams);
    }
    if (parser.isSet(encodeOption)) {
        if (codes.isEmpty())
            return usageError("--encode needs at least one BIT.");
        return encode(codes, parser.isSet(jsonOption), streams);
    }
    if (parser.isSet(jsonOption))
        return usageError("--json works only with --decode or --encode.");
    if (!codes.isEmpty())
        return usageError("Codes are decoded only with --decode.");
    window.errorTextsPath = errorTextsPath;
    return std::nullopt;
}

} // namespace CommandLine
