// The terminal mode's engine on any bytes: fed in pieces it writes what it
// writes fed at once; every plain report is one of the window's; and nothing
// that reaches a terminal carries a control character but tab and line end.
#include "byte_streams.h"
#include "error_code_decoder.h"
#include "error_report.h"
#include "report_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const std::vector<std::string> TEXTS = {
    "Power low", "Fan &stall", "Bell\x07 \x1b]0;t\x07 \xc2\x9b", "\xe9t\xe9"};

struct Written {
    std::string out;
    std::string err;
    ReportWriter::Outcome outcome;
};

std::string readBack(std::FILE *file)
{
    std::string all;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t count = 0; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        all.append(buffer, count);
    return all;
}

Written decode(std::string_view input, std::size_t piece, bool terminalSafe)
{
    std::FILE *outFile = std::tmpfile();
    std::FILE *errFile = std::tmpfile();
    check(outFile && errFile);
    Written written{};
    {
        OutputStream output(::fileno(outFile));
        MessageStream messages(::fileno(errFile), "prog", nullptr);
        ReportWriter writer(TEXTS, ReportFormat::Plain, terminalSafe, output, messages);
        for (std::size_t at = 0; at < input.size(); at += piece)
            writer.feed(input.substr(at, piece));
        writer.endStream();
        written.outcome = writer.finish();
    }
    written.out = readBack(outFile);
    written.err = readBack(errFile);
    std::fclose(outFile);
    std::fclose(errFile);
    return written;
}

bool showsNoControls(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = std::uint8_t(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
            return false;
        // C1 controls in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size() && std::uint8_t(text[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);

    const Written whole = decode(input, input.size() + 1, true);
    const Written inPieces = decode(input, piece, true);
    check(whole.out == inPieces.out && whole.err == inPieces.err && whole.outcome == inPieces.outcome);
    check(showsNoControls(whole.out) && showsNoControls(whole.err));
    check(whole.outcome != ReportWriter::Outcome::RunFailed);
    check((whole.outcome == ReportWriter::Outcome::SomeUndecodable) == !whole.err.empty());

    // Off a terminal, each report is the window's model, printed.
    const Written plain = decode(input, input.size() + 1, false);
    std::string expected;
    std::string_view rest = input;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    // Lines short enough to hold a code, so that the cap plays no part.
    if (rest.size() > 1000)
        return 0;
    for (std::size_t lineEnd = 0; !rest.empty(); rest.remove_prefix(std::min(lineEnd + 1, rest.size()))) {
        lineEnd = std::min(rest.find_first_of("\r\n"), rest.size());
        std::string_view line = rest.substr(0, lineEnd);
        if (lineEnd < rest.size() && rest[lineEnd] == '\r' && lineEnd + 1 < rest.size()
            && rest[lineEnd + 1] == '\n')
            ++lineEnd;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        if (parseErrorCode(line))
            expected += formatPlainReport(makeErrorReport(line, TEXTS));
    }
    check(plain.out == expected);
    return 0;
}
