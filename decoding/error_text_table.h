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
// Fed in pieces, it gives the same lines as fed at once. A line longer than
// maxLineBytes is cut to that many bytes.
class LineSplitter {
public:
    explicit LineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) { }

    // Calls onLine(std::string_view) for each line the bytes complete; the
    // view lasts until the call returns. Once onLine returns false, no later
    // byte makes a line.
    template <typename OnLine> void feed(std::string_view bytes, OnLine &&onLine);
    // Calls onLine for the last line, if it has no line end.
    template <typename OnLine> void finish(OnLine &&onLine);

private:
    // A plain loop: lines are short, and find_first_of pays a call per byte.
    static std::size_t findLineEnd(std::string_view bytes)
    {
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            if (bytes[at] == '\n' || bytes[at] == '\r')
                return at;
        }
        return std::string_view::npos;
    }
    void keep(std::string_view text);

    std::size_t maxLineBytes_;
    std::string current_;
    bool lineOpen_ = false;
    bool afterCr_ = false;
    bool stopped_ = false;
};

template <typename OnLine> void LineSplitter::feed(std::string_view bytes, OnLine &&onLine)
{
    while (!bytes.empty() && !stopped_) {
        if (afterCr_) {
            afterCr_ = false;
            if (bytes.front() == '\n') {
                bytes.remove_prefix(1);
                continue;
            }
        }
        const std::size_t lineEnd = findLineEnd(bytes);
        if (lineEnd == std::string_view::npos) {
            keep(bytes);
            return;
        }
        afterCr_ = bytes[lineEnd] == '\r';
        const std::string_view text = bytes.substr(0, lineEnd);
        bytes.remove_prefix(lineEnd + 1);
        if (lineOpen_) {
            keep(text);
            lineOpen_ = false;
            stopped_ = !onLine(std::string_view(current_));
            current_.clear();
        } else {
            stopped_ = !onLine(text.substr(0, maxLineBytes_));
        }
    }
}

template <typename OnLine> void LineSplitter::finish(OnLine &&onLine)
{
    if (lineOpen_ && !stopped_)
        onLine(std::string_view(current_));
    lineOpen_ = false;
    current_.clear();
}

// At most maxLines lines of bytes, each cut to maxLineBytes.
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
    std::string reason; // the system's own words, where it gave any
    friend bool operator==(const LoadFailure &, const LoadFailure &) = default;
};

// The texts in the error text file's bytes (read up to its size cap): each
// line cut at a whole character, a leading UTF-8 byte order mark skipped,
// and a file that starts with a UTF-16 one read as UTF-16 first.
[[nodiscard]] std::vector<std::string> errorTextLines(std::string_view fileBytes);

// The first ERROR_CODE_BYTES_COUNT lines of the file beside the executable,
// as bytes, or why they could not be read. An executable path without a
// folder is a failure: the folder is unknown, not the working folder.
using ErrorTextsResult = std::variant<std::vector<std::string>, LoadFailure>;
[[nodiscard]] ErrorTextsResult LoadErrorTexts(std::string_view executablePath);
// The same, from a file named by the user. Anything but a regular file (a
// pipe, a device) is refused without waiting on it.
[[nodiscard]] ErrorTextsResult loadErrorTextsFile(const std::string &path);

// What the user is told when loading the file at errorTextsPath fails: a
// heading, then the failure, the system's reason if wanted, and its kind.
struct LoadingReportLines {
    std::string heading;
    std::string failure;
};
[[nodiscard]] LoadingReportLines loadingReportLines(
    std::string_view errorTextsPath, const LoadFailure &failure, bool withReason = false);
// The same as one text, the two lines joined by CR LF.
[[nodiscard]] std::string loadingReport(std::string_view errorTextsPath, const LoadFailure &failure);
