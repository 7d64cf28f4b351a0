#pragma once

#include "error_definitions.h"

#include <string>
#include <string_view>

// The offline page: one HTML file with its style, its script (the decoder's
// rules in JavaScript) and the definitions in use, which asks for nothing
// from anywhere, so that it works from file:, a phone or an intranet server.
namespace DecoderPage {

// A digest of the definitions, short enough for a link and to be read out:
// 12 lower-case hexadecimal digits. Equal definitions give equal prints.
[[nodiscard]] std::string tableFingerprint(const ErrorDefinitions &definitions);

// The whole page for the definitions.
[[nodiscard]] std::string page(const ErrorDefinitions &definitions);

// What follows the page's address in a link that opens it decoded:
// "#code=DIGITS&table=FINGERPRINT".
[[nodiscard]] std::string linkFragment(std::string_view digits, std::string_view fingerprint);

// Text as a JSON string that is safe inside an HTML script element: besides
// JSON's own escapes, '<', '>', '&', U+2028 and U+2029 are escaped, and bytes
// that are not UTF-8 become U+FFFD.
void appendScriptSafeJson(std::string &out, std::string_view text);

} // namespace DecoderPage
