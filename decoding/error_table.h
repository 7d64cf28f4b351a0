#pragma once

#include "error_definitions.h"
#include "error_text_file.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// An error table: a CSV file that a spreadsheet saves, one row per bit, with
// a header row naming the columns bit and text, and maybe severity, cause
// and remedy (in English or German). Read by libcsv as the spreadsheets read
// it, and refused whole, with the line and the row, where they would read it
// differently or anything in it is wrong: nothing is cut or guessed.

// Larger files are refused rather than read in part.
inline constexpr std::size_t MAX_ERROR_TABLE_BYTES = std::size_t{1024} * 1024;

// Whether the file at path is read as an error table (its name ends in .csv
// or .tsv, in any case) rather than as a texts file.
[[nodiscard]] bool isErrorTablePath(std::string_view path);

// What a table defines, and the names of its header's columns that are
// none of those read (UTF-8, each once), so that a typo is told.
struct ErrorTable {
    ErrorDefinitions definitions;
    std::vector<std::string> unusedColumns;
};

// The definitions in a table's bytes: UTF-8 with or without a byte order
// mark, UTF-16 behind one, and each field that is not UTF-8 read as
// Windows-1252. The separator is named by a first line "sep=X", else it is
// the first of ',' ';' and tab in the header line, the first line that is
// not blank or empty fields. A quote inside a field that is not quoted is a
// character of it. A text is a caption: '&' in it is a character (written
// "&&" in the definition, as a texts file would), and each run of blanks
// with a line break becomes one blank. fileBytes past MAX_ERROR_TABLE_BYTES
// make the table too large.
using ErrorTableResult = std::variant<ErrorTable, TableFault>;
[[nodiscard]] ErrorTableResult readErrorTable(std::string_view fileBytes);

// Whether a texts file's bytes are a table saved under another name: their
// first line, after any of tabs and blanks alone (a sheet's empty rows), is
// a tab-separated header with a bit and a text column.
[[nodiscard]] bool startsWithTabSeparatedHeader(std::string_view fileBytes);

// The same from the file at path: a fault in its content is a LoadFailure
// whose tableFault says what and where.
[[nodiscard]] std::variant<ErrorTable, LoadFailure> loadErrorTableFrom(const std::string &path);

// How formatErrorTable() writes: the separator; a UTF-8 byte order mark
// first, which Excel needs to read UTF-8 on a double click; and, for a
// terminal, each field's controls escaped (appendTerminalSafe), so that only
// the rows' line ends act.
struct TableStyle {
    char separator = ',';
    bool byteOrderMark = false;
    bool terminalSafe = false;
};

// The definitions as a table that readErrorTable() reads back the same:
// the header bit,text,severity,cause,remedy and one row per defined bit,
// UTF-8 with CR LF line ends, fields quoted where RFC 4180 wants it. A text
// is written as its cell shows it (mnemonic marks removed).
[[nodiscard]] std::string formatErrorTable(const ErrorDefinitions &definitions, const TableStyle &style = {});
