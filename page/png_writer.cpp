/*
 * Builds a PNG file by hand from a block of grey pixels. It writes three chunks: IHDR with the
 * size and format, IDAT with the pixel data wrapped as zlib stored blocks, and IEND. Each chunk is
 * its length, its type, its data and a CRC-32 taken over the type and data. pixels must hold width
 * × height bytes, because rows are sliced from it by offset.
 */
#include "png_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::array<std::uint32_t, 256> CRC_TABLE = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xedb88320U ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t c = 0xffffffffU;
    for (const char byte : bytes)
        c = CRC_TABLE[(c ^ static_cast<unsigned char>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffU;
}

void appendBigEndian(std::string &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xff);
}

void appendChunk(std::string &out, std::string_view type, std::string_view data)
{
    appendBigEndian(out, std::uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, so it starts at the type's offset.
    const std::size_t typeAt = out.size();
    out += type;
    out += data;
    appendBigEndian(out, crc32(std::string_view(out).substr(typeAt)));
}

} // namespace

std::string greyPng(int width, int height, const std::vector<std::uint8_t> &pixels)
{
    std::string header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    header += std::string_view("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, deflate, filters, no interlace

    // Each row behind its filter byte, 0: none.
    std::string raw;
    // Each row gets one extra byte for its filter: 21 × 21 pixels need 21 × 22 = 462 bytes.
    raw.reserve(std::size_t(height) * (std::size_t(width) + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        const auto row = pixels.begin() + std::ptrdiff_t(y) * width;
        raw.append(row, row + width);
    }
    // zlib: its header, stored blocks of at most 65,535 bytes, Adler-32.
    std::string zlib = "\x78\x01";
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char byte : raw) {
        a = (a + static_cast<unsigned char>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    // A do-while loop always writes at least one block, so even an empty image ends with a final
    // block.
    do {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        zlib += char(last ? 1 : 0);
        // LEN is written low byte first, then NLEN, its complement. For 462 bytes that is ce 01,
        // then 31 fe.
        zlib += char(length & 0xff);
        zlib += char(length >> 8);
        zlib += char(~length & 0xff);
        zlib += char((~length >> 8) & 0xff);
        zlib.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    // The Adler-32 sums are taken over the uncompressed bytes and written big-endian, with b in
    // the high half.
    appendBigEndian(zlib, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlib);
    appendChunk(png, "IEND", {});
    return png;
}
