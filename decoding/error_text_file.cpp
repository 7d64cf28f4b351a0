#include "error_text_file.h"

#include "error_table.h"
#include "line_splitter.h"
#include "text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <filesystem>

// The core's only system calls, for opening a texts file (see openForReading()).
#ifdef _WIN32
#include <share.h>
#elif __has_include(<unistd.h>)
#define QORT5_POSIX 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
constexpr std::string_view PATH_SEPARATORS = "\\/";
#else
constexpr std::string_view PATH_SEPARATORS = "/";
#endif

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct OpenResult {
    File file;
    bool regular = true;
    std::string reason; // why it could not be opened
};

// The one place that knows the platform. C stdio rather than iostreams: it
// reads the same bytes without pulling locale machinery into start-up.
OpenResult openForReading(const std::string &path)
{
    OpenResult result;
#ifdef _WIN32
    const std::filesystem::path widePath(std::u8string(path.begin(), path.end()));
    // Others may read the file meanwhile, but not change it under us.
    result.file.reset(_wfsopen(widePath.c_str(), L"rb", _SH_DENYWR));
    if (!result.file)
        result.reason = std::generic_category().message(errno);
#elif defined(QORT5_POSIX)
    // Without O_NONBLOCK, opening a named pipe would wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.reason = std::generic_category().message(errno);
        return result;
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        result.regular = false;
        ::close(fd);
        return result;
    }
    result.file.reset(::fdopen(fd, "rb"));
    if (!result.file) {
        result.reason = std::generic_category().message(errno);
        ::close(fd);
    }
#else
    // A named pipe or a device is refused before it is opened and waited on.
    std::error_code error;
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
        result.regular = false;
        return result;
    }
    result.file.reset(std::fopen(path.c_str(), "rb"));
    if (!result.file)
        result.reason = std::generic_category().message(errno);
#endif
    // Reads come in large chunks; a stdio buffer would only copy them twice.
    if (result.file)
        std::setvbuf(result.file.get(), nullptr, _IONBF, 0);
    return result;
}

} // namespace

std::vector<std::string> errorTextLines(std::string_view fileBytes)
{
    const std::optional<std::string> utf16 = utf16AsUtf8(fileBytes.substr(0, MAX_ERROR_TEXTS_FILE_BYTES));
    // The cap must not split a character: the last line would read as Windows-1252.
    const std::string_view text = utf16
        ? std::string_view(*utf16)
        : withoutUtf8ByteOrderMark(cutAtCharacter(fileBytes, MAX_ERROR_TEXTS_FILE_BYTES));
    // Room for the rest of a character that the line's cap splits, so that
    // it can be told from a line in another encoding.
    std::vector<std::string> lines =
        splitLines(text, ERROR_FLAG_COUNT, MAX_ERROR_TEXT_BYTES + LONGEST_CHARACTER_TAIL);
    for (std::string &line : lines)
        line = errorTextAsUtf8(line, MAX_ERROR_TEXT_BYTES);
    return lines;
}

std::optional<std::string> errorTextsFilePath(std::string_view executablePath)
{
    const std::size_t lastSeparator = executablePath.find_last_of(PATH_SEPARATORS);
    if (lastSeparator == std::string_view::npos)
        return std::nullopt;
    std::string path{executablePath.substr(0, lastSeparator + 1)};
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
    return {};
}

ErrorTextsResult loadErrorTextsBeside(std::string_view executablePath)
{
    const std::optional<std::string> path = errorTextsFilePath(executablePath);
    if (!path)
        return LoadFailure{LoadFailure::Kind::FolderUnknown, {}};
    return loadErrorTextsFrom(*path);
}

FileBytesResult readErrorFile(const std::string &path, std::size_t maxBytes)
{
    try {
        const OpenResult opened = openForReading(path);
        if (!opened.regular)
            return LoadFailure{LoadFailure::Kind::NotRegular, {}};
        if (!opened.file)
            return LoadFailure{LoadFailure::Kind::CannotOpen, opened.reason};

        // In pieces: a small file must not cost a table's whole cap. The
        // piece is not cleared, so that only the pages a read fills are touched.
        std::string bytes;
        const std::size_t pieceSize = std::min(maxBytes, std::size_t{64} * 1024 + LONGEST_CHARACTER_TAIL);
        const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(pieceSize);
        while (bytes.size() < maxBytes) {
            const std::size_t wanted = std::min(pieceSize, maxBytes - bytes.size());
            const std::size_t count = std::fread(piece.get(), 1, wanted, opened.file.get());
            bytes.append(piece.get(), count);
            // Short only at the end or on an error: no read to learn it again.
            if (count < wanted)
                break;
        }
        if (std::ferror(opened.file.get()) != 0)
            return LoadFailure{LoadFailure::Kind::CannotRead, std::generic_category().message(errno)};
        return bytes;
    } catch (const std::exception &e) {
        return LoadFailure{LoadFailure::Kind::Exception, e.what()};
    }
}

ErrorTextsResult loadErrorTextsFrom(const std::string &path)
{
    // The whole capped file: its start tells the encoding of all of it.
    FileBytesResult read = readErrorFile(path, MAX_ERROR_TEXTS_FILE_BYTES + LONGEST_CHARACTER_TAIL);
    if (auto *failure = std::get_if<LoadFailure>(&read))
        return std::move(*failure);
    try {
        return errorTextLines(std::get<std::string>(read));
    } catch (const std::exception &e) {
        return LoadFailure{LoadFailure::Kind::Exception, e.what()};
    }
}
