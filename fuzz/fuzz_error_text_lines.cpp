// The error text lines, checked against the input they came from: each line
// is the input up to the next CR or LF (cut to the line limit), the line ends
// consumed between them are exactly CR, LF or CR LF, and everything up to the
// last line is accounted for. Fed in pieces, the lines are the same; read
// from a file, they keep within the caps.
#include "error_code_decoder.h"
#include "error_text_file.h"
#include "line_splitter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkAgainstInput(std::string_view input, const std::vector<std::string> &lines, std::size_t maxLines,
    std::size_t maxLineBytes)
{
    check(lines.size() <= maxLines);
    std::size_t lineEnds = 0;
    for (const char c : input)
        lineEnds += c == '\r' || c == '\n';
    check(lines.size() <= lineEnds + 1);

    std::size_t pos = 0;
    for (const std::string &line : lines) {
        check(line.find_first_of("\r\n") == std::string::npos);
        const std::size_t end = std::min(input.find_first_of("\r\n", pos), input.size());
        const std::string_view text = input.substr(pos, end - pos);
        check(line == text.substr(0, maxLineBytes));
        // One CR if present, then one LF if present.
        pos = end;
        if (pos < input.size() && input[pos] == '\r')
            ++pos;
        if (pos < input.size() && input[pos] == '\n')
            ++pos;
    }
    // Below the line limit, every byte belongs to a line or a line end.
    if (lines.size() < maxLines)
        check(pos == input.size());
}

std::string scratchFolder()
{
    static const std::string folder = [] {
        static const auto path =
            std::filesystem::temp_directory_path() / ("qort5-fuzz-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(path); });
        return path.string();
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the limits and how the input is cut into pieces.
    const std::uint8_t shape = data[0];
    const std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t maxLines = shape & 1 ? ERROR_FLAG_COUNT : 1 + (shape >> 1) % 4;
    const std::size_t maxLineBytes =
        shape & 2 ? std::numeric_limits<std::size_t>::max() : 1 + (shape >> 2) % 8;
    const std::size_t piece = 1 + (shape >> 5);

    const std::vector<std::string> lines = splitLines(input, maxLines, maxLineBytes);
    checkAgainstInput(input, lines, maxLines, maxLineBytes);

    std::vector<std::string> fedInPieces;
    const auto add = [&fedInPieces, maxLines](std::string_view line) {
        fedInPieces.emplace_back(line);
        return fedInPieces.size() < maxLines;
    };
    LineSplitter splitter(maxLineBytes);
    for (std::size_t at = 0; at < input.size(); at += piece)
        splitter.feed(input.substr(at, piece), add);
    splitter.finish(add);
    check(fedInPieces == lines);

    const std::string executable = scratchFolder() + "/qort5-decoder";
    {
        std::ofstream file(errorTextsFilePath(executable), std::ios::binary | std::ios::trunc);
        file.write(input.data(), std::streamsize(input.size()));
    }
    const ErrorTextsResult loaded = loadErrorTextsBeside(executable);
    const auto &texts = std::get<std::vector<std::string>>(loaded);
    check(texts == errorTextLines(input.substr(0, MAX_ERROR_TEXTS_FILE_BYTES)));
    check(texts.size() <= ERROR_FLAG_COUNT);
    for (const std::string &text : texts) {
        check(text.size() <= MAX_ERROR_TEXT_BYTES);
        check(text.find_first_of("\r\n") == std::string::npos);
    }
    return 0;
}
