/*
 * Finds the error text file beside the running program, opens it only if it is a regular file, and
 * splits up to MAX_ERROR_TEXTS_FILE_BYTES of it into lines with LineSplitter. loadErrorTextsFile
 * reads fixed chunks and feeds each one to the splitter. The splitter keeps its state between
 * chunks, so a line or a CR LF split across two chunks still comes out whole. Failures come back
 * as a LoadFailure with a message and a kind name, which loadingReport turns into the text the
 * user sees.
 */
#include "error_text_table.h"

#include "error_code_decoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>

#include <filesystem>

#ifdef _WIN32
#include <share.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Windows takes both separators, so the folder ends at whichever of them comes last.
constexpr std::string_view PATH_SEPARATORS = "\\/";
#else
constexpr std::string_view PATH_SEPARATORS = "/";
#endif

// Per fread; four chunks of 16 KiB bring bytesRead to exactly MAX_ERROR_TEXTS_FILE_BYTES and end
// the loop.
constexpr std::size_t READ_CHUNK_BYTES = std::size_t{16} * 1024;

// File closes its stream on every way out of a function, a thrown exception included.
struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct OpenResult {
    File file;
    // Set false only when the path opened but is not a regular file; a failed open leaves it true
    // with no file, so the caller can tell the two cases apart. On Windows it always stays true.
    bool regular = true;
};

// The one place that knows the platform. C stdio rather than iostreams: it
// reads the same bytes without pulling locale machinery into start-up.
OpenResult openForReading(const std::string &path)
{
    OpenResult result;
#ifdef _WIN32
    // The path's bytes are taken as UTF-8 and widened, so names outside the local code page can
    // still be opened.
    const std::filesystem::path widePath(std::u8string(path.begin(), path.end()));
    // Others may read the file meanwhile, but not change it under us.
    result.file.reset(_wfsopen(widePath.c_str(), L"rb", _SH_DENYWR));
#else
    // Without O_NONBLOCK, opening a named pipe would wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // No file and regular still true: the caller reports that the file could not be opened.
    if (fd < 0)
        return result;
    struct stat status { };
    // The type is checked on the open descriptor rather than on the path, so the check and the
    // read see the same file.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        result.regular = false;
        ::close(fd);
        return result;
    }
    // If fdopen fails, the descriptor still belongs to this code and must be closed here.
    result.file.reset(::fdopen(fd, "rb"));
    if (!result.file)
        ::close(fd);
#endif
    // Reads come in large chunks; a stdio buffer would only copy them twice.
    if (result.file)
        std::setvbuf(result.file.get(), nullptr, _IONBF, 0);
    return result;
}

} // namespace

LineSplitter::LineSplitter(std::size_t maxLines, std::size_t maxLineBytes)
    : maxLines_(maxLines),
      maxLineBytes_(maxLineBytes)
{
}

// Returns whether more lines are still wanted. afterCr_ carries a CR seen at the end of one piece
// into the next, so an LF that starts the next piece is skipped rather than taken as an empty
// line.
bool LineSplitter::feed(std::string_view bytes)
{
    while (!bytes.empty() && !full()) {
        if (afterCr_) {
            afterCr_ = false;
            if (bytes.front() == '\n') {
                bytes.remove_prefix(1);
                continue;
            }
        }
        const auto *const end =
            std::find_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
        const std::size_t lineEnd =
            end == bytes.end() ? std::string_view::npos : std::size_t(end - bytes.begin());
        const std::string_view text = bytes.substr(0, lineEnd);
        if (!text.empty()) {
            lineOpen_ = true;
            // Bytes past maxLineBytes_ are dropped while the line is still scanned to its end.
            // With 1024 allowed and 1000 already kept, only 24 bytes of the next stretch are
            // appended.
            const std::size_t room = maxLineBytes_ - std::min(current_.size(), maxLineBytes_);
            current_.append(text.substr(0, room));
        }
        if (lineEnd == std::string_view::npos)
            break;
        afterCr_ = bytes[lineEnd] == '\r';
        // An empty line still counts, so each text keeps its position in the file.
        lines_.push_back(std::move(current_));
        current_.clear();
        lineOpen_ = false;
        bytes.remove_prefix(lineEnd + 1);
    }
    return !full();
}

std::vector<std::string> LineSplitter::finish() &&
{
    // Only a last line that has text and no line end is added; a line end at the very end adds
    // nothing.
    if (lineOpen_ && !full())
        lines_.push_back(std::move(current_));
    return std::move(lines_);
}

std::vector<std::string> splitErrorTextLines(
    std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes)
{
    LineSplitter splitter(maxLines, maxLineBytes);
    splitter.feed(bytes);
    return std::move(splitter).finish();
}

std::string errorTextsFilePath(std::string_view executablePath)
{
    // For "/opt/q/app" the folder is "/opt/q/", which gives "/opt/q/Qort5_Error.dat". A name with
    // no separator gives the separator alone in front of the file name.
    const std::size_t lastSeparator = executablePath.find_last_of(PATH_SEPARATORS);
    std::string path(lastSeparator == std::string_view::npos ? std::string_view()
                                                             : executablePath.substr(0, lastSeparator + 1));
    if (path.empty() || PATH_SEPARATORS.find(path.back()) == std::string_view::npos)
        path += PATH_SEPARATORS.back();
    path += ERROR_TEXTS_FILE_NAME;
    return path;
}

std::string runningExecutablePath()
{
#ifdef __linux__
    // Read as bytes: a folder name that is not valid UTF-8 must still be found.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return path.native();
#endif
    // Any failure, and any platform other than Linux, gives an empty path.
    return {};
}

ErrorTextsResult LoadErrorTexts(std::string_view executablePath)
{
    // Checked before errorTextsFilePath, which would otherwise build a path at the root from a
    // bare name.
    if (executablePath.find_first_of(PATH_SEPARATORS) == std::string_view::npos)
        return LoadFailure{"The program's own folder is unknown", "EFOpenError"};
    return loadErrorTextsFile(errorTextsFilePath(executablePath));
}

ErrorTextsResult loadErrorTextsFile(const std::string &path)
{
    try {
        // Everything from the open onward is inside the try, so a thrown std::exception, such as a
        // failed allocation for a line, becomes a LoadFailure.
        const OpenResult opened = openForReading(path);
        if (!opened.regular)
            return LoadFailure{"\"" + path + "\" is not a regular file", "EFOpenError"};
        if (!opened.file)
            return LoadFailure{"Unable to open file \"" + path + "\"", "EFOpenError"};

        LineSplitter splitter(ERROR_CODE_BYTES_COUNT, MAX_ERROR_TEXT_BYTES);
        std::array<char, READ_CHUNK_BYTES> chunk{};
        std::size_t bytesRead = 0;
        // Reading stops when full() turns true, at the byte cap, or at a short read, which fread
        // gives both at end of file and on an error.
        while (!splitter.full() && bytesRead < MAX_ERROR_TEXTS_FILE_BYTES) {
            const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), opened.file.get());
            splitter.feed(std::string_view(chunk.data(), count));
            bytesRead += count;
            if (count < chunk.size())
                break;
        }
        // The error flag tells a failed read from end of file; when it is not set, the lines read
        // so far stand.
        if (std::ferror(opened.file.get()) != 0)
            return LoadFailure{"Unable to read file \"" + path + "\"", "EReadError"};
        return std::move(splitter).finish();
    } catch (const std::exception &e) {
        return LoadFailure{e.what(), "Exception"};
    }
}

std::string loadingReport(std::string_view errorTextsPath, const LoadFailure &failure)
{
    // The heading and the failure are joined by CR LF, and the kind name follows in brackets.
    return "Loading ErrorCodes from file \"" + std::string(errorTextsPath) + "\" failed!\r\n"
        + failure.message + " [" + failure.kindName + "]";
}
