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

// Why an error table is refused, and the line where it shows.
enum class TableProblem {
    NoHeader,
    NoBitColumn,
    NoTextColumn,
    ColumnTwice,
    BitNotANumber,
    BitOutOfRange,
    MaskNotOneBit,
    BitTwice,
    UnterminatedQuote,
    StrayQuote,
    TooManyFields,
    TooLarge,
    TextOverLines, // a caption is one line, as a line of a texts file is
};
struct TableFault {
    TableProblem problem = TableProblem::NoHeader;
    std::size_t line = 0; // from 1
    friend bool operator==(const TableFault &, const TableFault &) = default;
};
