#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr int ERROR_CODE_BYTES_COUNT = 32;

// The 32 flags of one error code, addressed by cell number 1 to 32:
// flag n is bit n-1, so flag 1 is the least significant bit.
class ErrorFlags {
public:
    constexpr ErrorFlags() = default;
    constexpr explicit ErrorFlags(std::uint32_t code) : code_(code) { }

    // cellNumber must be 1 to ERROR_CODE_BYTES_COUNT.
    [[nodiscard]] constexpr bool operator[](int cellNumber) const
    {
        const std::uint32_t mask = std::uint32_t{1} << (cellNumber - 1);
        return (code_ & mask) == mask;
    }

private:
    std::uint32_t code_ = 0;
};

// Thrown when the field's text is not a hexadecimal number of 1 to 8 digits.
// message() keeps the whole text, what() stops at a NUL byte.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string &message) : std::runtime_error(message), message_(message) { }
    [[nodiscard]] const std::string &message() const { return message_; }

private:
    std::string message_;
};

// The value of 1 to 8 hexadecimal digits of either case, or nothing for any
// other text.
[[nodiscard]] std::optional<std::uint32_t> parseErrorCode(std::string_view digits);

// What a text that is no code is called: "\"$<text>\" is an invalid integer".
[[nodiscard]] std::string invalidCodeMessage(std::string_view text);

// Decodes the code entry field's text; a space counts as the digit 0.
// Throws ConvertError with "\"$<text>\" is an invalid integer".
[[nodiscard]] ErrorFlags DecodeErrorCode(std::string_view fieldText);
