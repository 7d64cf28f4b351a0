// Start-up must not grow with the error text file, and decoding runs on every keystroke.
#include "error_code_decoder.h"
#include "error_report.h"
#include "error_text_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder holding an executable's name and an error text file of the given shape.
class TextFileFixture {
public:
    TextFileFixture(const std::string &name, std::size_t totalBytes, std::size_t lineBytes)
        : dir_(fs::temp_directory_path()
            / ("qort5-bench-" + name + "-" + std::to_string(std::random_device{}())))
    {
        fs::create_directories(dir_);
        std::ofstream out(dir_ / std::string(ERROR_TEXTS_FILE_NAME), std::ios::binary);
        std::string line(lineBytes, 'x');
        line += "\r\n";
        for (std::size_t written = 0; written < totalBytes; written += line.size())
            out << line;
    }
    ~TextFileFixture() { fs::remove_all(dir_); }
    TextFileFixture(const TextFileFixture &) = delete;
    TextFileFixture &operator=(const TextFileFixture &) = delete;

    [[nodiscard]] std::string executable() const { return (dir_ / "qort5-decoder").string(); }

private:
    fs::path dir_;
};

void loadErrorTexts(benchmark::State &state, std::size_t totalBytes, std::size_t lineBytes)
{
    const TextFileFixture fixture("load", totalBytes, lineBytes);
    const std::string executable = fixture.executable();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadErrorTextsBeside(executable));
}

// What a keystroke decodes: the field's text, with all texts for the report.
void decodeField(benchmark::State &state, const char *fieldText)
{
    const ErrorDefinitions definitions =
        definitionsFromLines(std::vector<std::string>(ERROR_FLAG_COUNT, "Example: a few words"));
    for (auto _ : state)
        benchmark::DoNotOptimize(makeErrorReport(fieldText, definitions));
}

} // namespace

constexpr std::size_t KIB = 1024;
constexpr std::size_t MIB = 1024 * KIB;
BENCHMARK_CAPTURE(loadErrorTexts, file_2KB_short_lines, 2 * KIB, 60);
BENCHMARK_CAPTURE(loadErrorTexts, file_200MB_long_lines, 200 * MIB, 4000);
BENCHMARK_CAPTURE(loadErrorTexts, file_10MB_one_line, 10 * MIB, 10 * MIB);
BENCHMARK_CAPTURE(decodeField, valid, "  A0b0F1");
BENCHMARK_CAPTURE(decodeField, invalid, "0000G000");
