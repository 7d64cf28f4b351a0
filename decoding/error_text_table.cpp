#include "error_text_table.h"

#include "error_code_decoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>

#ifdef _WIN32
#include <filesystem>
#include <share.h>
#endif

namespace {

#ifdef _WIN32
constexpr std::string_view PATH_SEPARATORS = "\\/";
#else
constexpr std::string_view PATH_SEPARATORS = "/";
#endif

constexpr std::size_t READ_CHUNK_BYTES = std::size_t{16} * 1024;

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The one place that knows the platform. C stdio rather than iostreams: it
// reads the same bytes without pulling locale machinery into start-up.
File openForReading(const std::string &utf8Path)
{
#ifdef _WIN32
    const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
    // Others may read the file meanwhile, but not change it under us.
    File file(_wfsopen(path.c_str(), L"rb", _SH_DENYWR));
#else
    File file(std::fopen(utf8Path.c_str(), "rb"));
#endif
    // Reads come in large chunks; a stdio buffer would only copy them twice.
    if (file)
        std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
}

} // namespace

LineSplitter::LineSplitter(std::size_t maxLines, std::size_t maxLineBytes)
    : maxLines_(maxLines),
      maxLineBytes_(maxLineBytes)
{
}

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
            const std::size_t room = maxLineBytes_ - std::min(current_.size(), maxLineBytes_);
            current_.append(text.substr(0, room));
        }
        if (lineEnd == std::string_view::npos)
            break;
        afterCr_ = bytes[lineEnd] == '\r';
        lines_.push_back(std::move(current_));
        current_.clear();
        lineOpen_ = false;
        bytes.remove_prefix(lineEnd + 1);
    }
    return !full();
}

std::vector<std::string> LineSplitter::finish() &&
{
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
    const std::size_t lastSeparator = executablePath.find_last_of(PATH_SEPARATORS);
    std::string path(lastSeparator == std::string_view::npos ? std::string_view()
                                                             : executablePath.substr(0, lastSeparator + 1));
    if (path.empty() || PATH_SEPARATORS.find(path.back()) == std::string_view::npos)
        path += PATH_SEPARATORS.back();
    path += ERROR_TEXTS_FILE_NAME;
    return path;
}

ErrorTextsResult LoadErrorTexts(std::string_view executablePath)
{
    const std::string path = errorTextsFilePath(executablePath);
    try {
        const File file = openForReading(path);
        if (!file)
            return LoadFailure{"Unable to open file \"" + path + "\"", "EFOpenError"};

        LineSplitter splitter(ERROR_CODE_BYTES_COUNT, MAX_ERROR_TEXT_BYTES);
        std::array<char, READ_CHUNK_BYTES> chunk{};
        std::size_t bytesRead = 0;
        while (!splitter.full() && bytesRead < MAX_ERROR_TEXTS_FILE_BYTES) {
            const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get());
            splitter.feed(std::string_view(chunk.data(), count));
            bytesRead += count;
            if (count < chunk.size())
                break;
        }
        if (std::ferror(file.get()) != 0)
            return LoadFailure{"Unable to read file \"" + path + "\"", "EReadError"};
        return std::move(splitter).finish();
    } catch (const std::exception &e) {
        return LoadFailure{e.what(), "Exception"};
    }
}

std::string loadingReport(std::string_view executablePath, const LoadFailure &failure)
{
    return "Loading ErrorCodes from file \"" + errorTextsFilePath(executablePath) + "\" failed!\r\n"
        + failure.message + " [" + failure.kindName + "]";
}
