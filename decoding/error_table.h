#pragma once

#include "error_definitions.h"
#include "error_text_file.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

// An error table: a CSV file that a spreadsheet saves, one row per bit, with
// a header row naming the columns bit and text, and maybe severity, cause
// and remedy. Read as RFC 4180 says by libcsv, and refused whole, with the
// line, when anything in it is wrong: nothing is cut or guessed.

// Larger files are refused rather than read in part.
inline constexpr std::size_t MAX_ERROR_TABLE_BYTES = std::size_t{1024} * 1024;

// Whether the file at path is read as an error table (its name ends in .csv
// or .tsv, in any case) rather than as a texts file.
[[nodiscard]] bool isErrorTablePath(std::string_view path);

// The definitions in a table's bytes: UTF-8 with or without a byte order
// mark, UTF-16 behind one, and each field that is not UTF-8 read as
// Windows-1252; the separator is the first of ',' ';' and tab in the header
// line. fileBytes past MAX_ERROR_TABLE_BYTES make the table too large.
using ErrorTableResult = std::variant<ErrorDefinitions, TableFault>;
[[nodiscard]] ErrorTableResult readErrorTable(std::string_view fileBytes);

// The same from the file at path: a fault in its content is a LoadFailure
// whose tableFault says what and where.
[[nodiscard]] std::variant<ErrorDefinitions, LoadFailure> loadErrorTableFrom(const std::string &path);

// The definitions as a table that readErrorTable() reads back the same:
// the header bit,text,severity,cause,remedy and one row per defined bit,
// UTF-8 with CR LF line ends, fields quoted where RFC 4180 wants it.
[[nodiscard]] std::string formatErrorTable(const ErrorDefinitions &definitions);
