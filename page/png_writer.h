#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG file of 8-bit grey pixels, row by row, top row first. Its image data
// is zlib's stored blocks, uncompressed: a QR code's PNG is small either way,
// and the writer needs no library.
[[nodiscard]] std::string greyPng(int width, int height, const std::vector<std::uint8_t> &pixels);
