#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What a device's documents say of one bit: the cell's caption as a line of
// the texts file gives it (UTF-8, mnemonic marks included), and what an
// error table adds; empty where the table has no such column or cell.
struct ErrorDefinition {
    std::string text;
    std::string severity;
    std::string cause;
    std::string remedy;
    friend bool operator==(const ErrorDefinition &, const ErrorDefinition &) = default;
};

// Indexed by bit; nothing where no line or row defines the bit.
using ErrorDefinitions = std::vector<std::optional<ErrorDefinition>>;

// A texts file's lines as definitions: a line, empty or not, defines its bit.
[[nodiscard]] ErrorDefinitions definitionsFromLines(const std::vector<std::string> &lines);

// Why an error table is refused, and where it shows.
enum class TableProblem {
    NoHeader,
    NoBitColumn,
    NoTextColumn,
    ColumnTwice,
    HeaderNotFirst, // a title row above a header
    BitEmpty,
    BitNotANumber, // TableFault::cell holds the cell
    BitOutOfRange,
    MaskNotOneBit,
    BitTwice,
    UnterminatedQuote, // at the line where the quoted field opens
    StrayQuote,        // text after a quoted field's closing quote
    TooManyFields,
    TooLarge,         // no line
    SpreadsheetFile,  // a workbook (ZIP or OLE), not text; no line
    Utf16WithoutMark, // no line
    NulByte,
};
struct TableFault {
    TableProblem problem = TableProblem::NoHeader;
    std::size_t line = 0; // from 1; 0 where the fault is the whole file's
    // The spreadsheet's row: the line but for quoted cells over lines and
    // a "sep=" line before them.
    std::size_t row = 0;
    std::string cell; // the bit cell's bytes, where the problem names it
    friend bool operator==(const TableFault &, const TableFault &) = default;
};
// A fault of the whole file, at no line.
[[nodiscard]] inline TableFault wholeFileFault(TableProblem problem)
{
    TableFault fault;
    fault.problem = problem;
    return fault;
}
