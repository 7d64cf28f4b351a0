#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr std::string_view ERROR_TEXTS_FILE_NAME = "Qort5_Error.dat";

// A cell shows a few words; longer lines are cut here so that a stray huge
// file cannot slow start-up down.
inline constexpr std::size_t MAX_ERROR_TEXT_BYTES = 1024;
// Nothing past this many bytes is read, for the same reason.
inline constexpr std::size_t MAX_ERROR_TEXTS_FILE_BYTES = std::size_t{64} * 1024;

// Splits bytes into lines: CR, LF and CR LF each end a line, LF CR ends one
// and starts an empty one, and a line end at the very end adds no line.
// Fed in pieces, it gives the same lines as fed at once.
class LineSplitter {
public:
    LineSplitter(std::size_t maxLines, std::size_t maxLineBytes);

    // Returns false once maxLines lines are complete; later bytes are ignored.
    bool feed(std::string_view bytes);
    [[nodiscard]] bool full() const { return lines_.size() >= maxLines_; }
    [[nodiscard]] std::vector<std::string> finish() &&;

private:
    std::size_t maxLines_;
    std::size_t maxLineBytes_;
    std::vector<std::string> lines_;
    std::string current_;
    bool lineOpen_ = false;
    bool afterCr_ = false;
};

[[nodiscard]] std::vector<std::string> splitErrorTextLines(
    std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes);

// The error text file's full path: the executable's directory, a separator
// added if missing, then ERROR_TEXTS_FILE_NAME.
[[nodiscard]] std::string errorTextsFilePath(std::string_view executablePath);

struct LoadFailure {
    std::string message;
    std::string kindName;
    friend bool operator==(const LoadFailure &, const LoadFailure &) = default;
};

// The first ERROR_CODE_BYTES_COUNT lines of the file beside the executable,
// as bytes, or why they could not be read.
using ErrorTextsResult = std::variant<std::vector<std::string>, LoadFailure>;
[[nodiscard]] ErrorTextsResult LoadErrorTexts(std::string_view executablePath);

// What the user is told when LoadErrorTexts fails.
[[nodiscard]] std::string loadingReport(std::string_view executablePath, const LoadFailure &failure);
