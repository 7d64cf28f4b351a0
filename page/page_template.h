#pragma once

#include <string_view>

// The page's HTML with its style and script in it; the data goes where
// DATA_MARKER stands.
extern const std::string_view PAGE_TEMPLATE;
inline constexpr std::string_view DATA_MARKER = "/*qort5:data*/";
