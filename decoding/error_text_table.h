#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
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
    // The lines completed so far, handed over so that a stream of any length
    // is split in flat memory; meant for a splitter without a line limit.
    [[nodiscard]] std::vector<std::string> takeLines() { return std::exchange(lines_, {}); }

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

// The running program's own path, as bytes the file system takes back, or
// empty where this platform cannot tell without the GUI library.
[[nodiscard]] std::string runningExecutablePath();

struct LoadFailure {
    std::string message;
    std::string kindName;
    friend bool operator==(const LoadFailure &, const LoadFailure &) = default;
};

// The first ERROR_CODE_BYTES_COUNT lines of the file beside the executable,
// as bytes, or why they could not be read. An executable path without a
// folder is a failure: the folder is unknown, not the working folder.
using ErrorTextsResult = std::variant<std::vector<std::string>, LoadFailure>;
[[nodiscard]] ErrorTextsResult LoadErrorTexts(std::string_view executablePath);
// The same, from a file named by the user. Anything but a regular file (a
// pipe, a device) is refused without waiting on it.
[[nodiscard]] ErrorTextsResult loadErrorTextsFile(const std::string &path);

// What the user is told when loading the file at errorTextsPath fails.
[[nodiscard]] std::string loadingReport(std::string_view errorTextsPath, const LoadFailure &failure);
