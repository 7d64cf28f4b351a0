#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A QR code's modules, row by row, drawn by Debian's libqrencode, which is
// loaded only when a QR code is asked for (--qr): no other run pays for it.
struct QrCode {
    int width = 0;          // modules on a side, without the quiet zone
    std::vector<bool> dark; // width * width

    // The modules around it that a reader needs light.
    static constexpr int QUIET_ZONE = 4;

    // Text as a QR code (byte mode, error correction M), or why not.
    [[nodiscard]] static std::optional<QrCode> encode(std::string_view text, std::string &failure);

    [[nodiscard]] bool isDark(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < width
            && dark[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    // Two rows of modules a line, in UTF-8 half blocks, quiet zone included;
    // dark modules are drawn, light ones left blank. On a terminal, each line
    // is black on white whatever the terminal's colours (colours).
    [[nodiscard]] std::string halfBlocks(bool colours) const;
    // Grey pixels, scale pixels a module, quiet zone included; side: the
    // image's width and height.
    [[nodiscard]] std::vector<std::uint8_t> pixels(int scale, int &side) const;
};
