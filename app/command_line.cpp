#include "command_line.h"

#include "error_report.h"
#include "error_text.h"
#include "error_text_table.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <array>
#include <cstdio>
#include <vector>

namespace CommandLine {
namespace {

constexpr int EXIT_USAGE = 2;
// A code is 8 digits; a longer line is undecodable anyway, and a cut keeps
// memory flat whatever arrives on standard input.
constexpr std::size_t MAX_CODE_LINE_BYTES = 1024;
constexpr std::size_t STDIN_CHUNK_BYTES = std::size_t{64} * 1024;

const char *const EXAMPLES = R"(
Examples:
  qort5-decoder --decode 00A0B0F1
  grep -o 'ERR [0-9A-Fa-f]*' service.log | cut -d' ' -f2 | qort5-decoder --decode --json -

Exit status: 0 when every code was decoded, 1 when some could not be,
2 for a usage error.
)";

void write(std::FILE *stream, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

QStringList arguments(int argc, char *argv[])
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

std::string fileName(const QString &argument)
{
    return QFile::encodeName(argument).toStdString();
}

// Decodes codes and writes one report each; remembers whether any failed.
class Decoder {
public:
    Decoder(std::vector<std::string> texts, bool json) : texts_(std::move(texts)), json_(json) { }

    void decode(std::string_view code)
    {
        const ErrorReport report = makeErrorReport(code, texts_);
        if (report.failure) {
            failed_ = true;
            // Reports go to standard output in order; the failure must not
            // overtake the codes before it.
            std::fflush(stdout);
            write(stderr, *report.failure + '\n');
        }
        if (json_)
            write(stdout, formatJsonReport(report) + '\n');
        else if (!report.failure)
            write(stdout, formatPlainReport(report));
    }

    void decodeStandardInput()
    {
        LineSplitter splitter(std::size_t(-1), MAX_CODE_LINE_BYTES);
        std::array<char, STDIN_CHUNK_BYTES> chunk{};
        for (;;) {
            const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), stdin);
            splitter.feed(std::string_view(chunk.data(), count));
            decodeLines(splitter.takeLines());
            if (count < chunk.size())
                break;
        }
        decodeLines(std::move(splitter).finish());
    }

    [[nodiscard]] bool failed() const { return failed_; }

private:
    void decodeLines(const std::vector<std::string> &lines)
    {
        for (const std::string &line : lines) {
            if (!line.empty())
                decode(line);
        }
    }

    std::vector<std::string> texts_;
    bool json_;
    bool failed_ = false;
};

std::vector<std::string> loadTexts(const std::string &errorTextsPath)
{
    CellTexts cells = loadCellTexts(executablePath(), errorTextsPath);
    if (cells.loadingReport) {
        std::string report = *cells.loadingReport;
        if (const std::size_t crlf = report.find("\r\n"); crlf != std::string::npos)
            report.replace(crlf, 2, "\n");
        write(stderr, report + '\n');
    }
    return std::move(cells.texts);
}

int decode(const QStringList &codes, const std::string &errorTextsPath, bool json, int argc, char *argv[])
{
    // Only a core application: the terminal mode must work without a display.
    QCoreApplication app(argc, argv);
    static std::array<char, STDIN_CHUNK_BYTES> outputBuffer{};
    std::setvbuf(stdout, outputBuffer.data(), _IOFBF, outputBuffer.size());

    Decoder decoder(loadTexts(errorTextsPath), json);
    for (const QString &code : codes) {
        if (code == QLatin1String("-"))
            decoder.decodeStandardInput();
        else
            decoder.decode(code.toLocal8Bit().toStdString());
    }
    std::fflush(stdout);
    return decoder.failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}

} // namespace

std::string executablePath()
{
    std::string path = runningExecutablePath();
    if (path.empty() && QCoreApplication::instance())
        path = fileName(QCoreApplication::applicationFilePath());
    return path;
}

std::optional<int> handle(int argc, char *argv[], WindowOptions &window)
{
    // Started without options, as from the desktop: nothing to read.
    if (argc <= 1)
        return std::nullopt;
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform xcb, -reverse).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Shows which error conditions a QORT5 error code contains.\n"
                       "Without options, opens the decoder window."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption decodeOption(QStringLiteral("decode"),
        QStringLiteral("Print the active errors of each CODE instead of opening the window. "
                       "A CODE of - reads codes from standard input, one per line."));
    const QCommandLineOption jsonOption(
        QStringLiteral("json"), QStringLiteral("With --decode, print one JSON object per code and line."));
    const QCommandLineOption textsOption(QStringLiteral("texts"),
        QStringLiteral("Read the error texts from FILE instead of Qort5_Error.dat beside the program."),
        QStringLiteral("FILE"));
    parser.addOptions({decodeOption, jsonOption, textsOption});
    parser.addPositionalArgument(QStringLiteral("CODE"),
        QStringLiteral("An error code of 1 to 8 hexadecimal digits (with --decode)."),
        QStringLiteral("[CODE...]"));

    // Qt's options reach QApplication untouched; they are no usage error.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
             "geometry", "qwindowicon", "icon", "qwindowtitle", "title", "session", "display", "name",
             "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }

    const auto helpText = [&parser] {
        return parser.helpText()
                   .replace(QStringLiteral("<executable_name>"), QStringLiteral("qort5-decoder"))
                   .toStdString()
            + EXAMPLES;
    };
    const auto usageError = [&helpText](const QString &message) {
        write(stderr, "qort5-decoder: " + message.toStdString() + "\n\n" + helpText());
        return EXIT_USAGE;
    };

    if (!parser.parse(arguments(argc, argv)))
        return usageError(parser.errorText());
    // --help-all would list Qt's options, which need an application object.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        write(stdout, helpText());
        return EXIT_SUCCESS;
    }
    if (parser.isSet(version)) {
        write(stdout, "qort5-decoder " QORT5_VERSION "\n");
        return EXIT_SUCCESS;
    }
    const std::string errorTextsPath = parser.isSet(textsOption) ? fileName(parser.value(textsOption)) : "";
    const QStringList codes = parser.positionalArguments();
    if (parser.isSet(decodeOption)) {
        if (codes.isEmpty())
            return usageError(QStringLiteral("--decode needs at least one CODE, or - for standard input."));
        return decode(codes, errorTextsPath, parser.isSet(jsonOption), argc, argv);
    }
    if (parser.isSet(jsonOption))
        return usageError(QStringLiteral("--json works only with --decode."));
    if (!codes.isEmpty())
        return usageError(QStringLiteral("Codes are decoded only with --decode."));
    window.errorTextsPath = errorTextsPath;
    return std::nullopt;
}

} // namespace CommandLine
