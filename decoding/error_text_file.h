#pragma once

#include "error_code_decoder.h"
#include "error_definitions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr std::string_view ERROR_TEXTS_FILE_NAME = "Qort5_Error.dat";

// A cell shows a few words; longer lines are cut here so that a stray huge
// file cannot slow start-up down.
inline constexpr std::size_t MAX_ERROR_TEXT_BYTES = 1024;
// Nothing past this many bytes is used, for the same reason.
inline constexpr std::size_t MAX_ERROR_TEXTS_FILE_BYTES = std::size_t{64} * 1024;
// What may follow a cap inside one UTF-8 character, read so that a character
// split by a cap can be told from bytes in another encoding.
inline constexpr std::size_t LONGEST_CHARACTER_TAIL = 3;

// The error text file's full path: the executable's directory with its
// separator, then ERROR_TEXTS_FILE_NAME; nothing when the executable's path
// names no folder, which is then unknown (never the working folder).
[[nodiscard]] std::optional<std::string> errorTextsFilePath(std::string_view executablePath);

// The running program's own path, as bytes the file system takes back, or
// empty where this platform cannot tell without the GUI library.
[[nodiscard]] std::string runningExecutablePath();

// Why the texts could not be read from a file.
struct LoadFailure {
    enum class Kind {
        FolderUnknown, // the program's own folder, where the file lies, is unknown
        NotRegular,    // a folder, a pipe or a device
        CannotOpen,
        CannotRead,
        Exception, // out of memory or the like
        BadTable,  // an error table whose content is refused: see tableFault
    };
    Kind kind = Kind::CannotOpen;
    std::string reason; // the system's own words, where it gave any
    // An error table's content refused (kind BadTable), and where.
    std::optional<TableFault> tableFault = std::nullopt;
    friend bool operator==(const LoadFailure &, const LoadFailure &) = default;
};

// The texts, as UTF-8, in the error text file's bytes (read up to its size
// cap and LONGEST_CHARACTER_TAIL past it): the file and each line cut at
// their caps without splitting a character, a leading UTF-8 byte order mark
// skipped, a file that starts with a UTF-16 one read as UTF-16 first, and
// each line read as UTF-8 or Windows-1252 (errorTextAsUtf8).
[[nodiscard]] std::vector<std::string> errorTextLines(std::string_view fileBytes);

// The first ERROR_FLAG_COUNT texts of the file beside the executable,
// as errorTextLines() reads them, or why they could not be read. An executable path without a
// folder is a failure: the folder is unknown, not the working folder.
using ErrorTextsResult = std::variant<std::vector<std::string>, LoadFailure>;
[[nodiscard]] ErrorTextsResult loadErrorTextsBeside(std::string_view executablePath);
// The same, from a file named by the user. Anything but a regular file (a
// pipe, a device) is refused without waiting on it.
[[nodiscard]] ErrorTextsResult loadErrorTextsFrom(const std::string &path);

// Up to maxBytes of the file at path, refused as loadErrorTextsFrom() refuses it.
using FileBytesResult = std::variant<std::string, LoadFailure>;
[[nodiscard]] FileBytesResult readErrorFile(const std::string &path, std::size_t maxBytes);
