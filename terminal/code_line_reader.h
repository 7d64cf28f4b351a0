#pragma once

#include "line_splitter.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// One code read from a stream: its line without the blanks and tabs around
// it, or as much of it as was kept of a very long line.
struct CodeLine {
    std::string_view code;
    bool whole = true; // nothing of the code was left out
    std::size_t number = 0; // of the line, from 1
};

// Turns a stream's bytes, arriving in pieces of any size, into its codes: one
// a line (CR, LF or CR LF), blank lines skipped, a UTF-8 byte order mark at the
// very start dropped. Memory stays flat whatever arrives.
class CodeLineReader {
public:
    // Called with each code in turn; false ends the reading.
    using Take = std::function<bool(const CodeLine &)>;
    // skipsRepeats: a taker may let lines that repeat a line byte for byte
    // be counted without being handed on (see skipRepeatsOfThisLine()).
    explicit CodeLineReader(Take take, bool skipsRepeats = false);

    // Each returns false once take has.
    bool feed(std::string_view bytes);
    // Ends a last line that has no line end.
    bool finish();
    // Called by take for a line after which the same bytes again, line end
    // included, would tell it nothing new: those lines are then only counted,
    // until a line differs. For a stream that mostly repeats its code, so
    // that a repeat costs a comparison of bytes, not a line's reading.
    void skipRepeatsOfThisLine() { repeatWanted_ = true; }

    // What a stream's code is kept of: enough to echo the start of a very long
    // one and to see whether the echo's cut splits a character.
    static constexpr std::size_t KEPT_BYTES = 1024 + 3;

private:
    void feedLines(std::string_view bytes);
    // The bytes up to and including the next line feed, or to the end.
    void feedLine(std::string_view bytes);
    // How many of bytes' first bytes are whole repeats of repeated_.
    std::size_t repeatsAtStart(std::string_view bytes) const;
    // A stretch of a line's text, and whether the line ends after it.
    bool takeText(std::string_view text, bool endsLine);
    void clearLine();

    Take take_;
    LineEnds lineEnds_;
    bool goesOn_ = true;
    std::size_t byteOrderMarkMatched_ = 0;
    bool pastByteOrderMark_ = false;
    std::size_t lineNumber_ = 0;
    // A line that arrives in more than one piece. The blanks before the code
    // go before anything is kept, so that what is kept of a long line is its
    // code's start, never another code.
    std::string kept_;
    bool lineStarted_ = false;
    std::size_t codeEnd_ = 0; // past the code's last byte, counted from its first
    std::size_t lineLength_ = 0; // from the code's first byte

    bool skipsRepeats_;
    bool repeatWanted_ = false;
    bool atLineStart_ = true; // the last byte read was a line feed, or none was read
    std::size_t repeatedLength_ = 0; // of the line that may be skipped; 0 for none
    std::string repeated_; // that line over and over, for comparing a word at a time
};
