/*
 * Draws text as a QR code with libqrencode, loaded at run time by dlopen, and renders its modules
 * as terminal half blocks or grey pixels. qrencode() loads the library once and keeps either both
 * function pointers or the reason it could not; encode copies the modules out of the library's
 * QRcode and frees it. halfBlocks and pixels read modules only through isDark, which counts any
 * place outside the code as light, so the quiet zone takes no storage.
 */
#include "qr_code.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>

#include <dlfcn.h>

namespace {

constexpr const char *QRENCODE_LIBRARY = "libqrencode.so.4";

struct Qrencode {
    decltype(&QRcode_encodeString) encodeString = nullptr;
    decltype(&QRcode_free) free = nullptr;
    std::string failure;
};

const Qrencode &qrencode()
{
    // A function-local static: the lambda runs once, and a failed load is kept and not retried.
    static const Qrencode loaded = [] {
        Qrencode functions;
        void *library = ::dlopen(QRENCODE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr) {
            functions.encodeString =
                reinterpret_cast<decltype(&QRcode_encodeString)>(::dlsym(library, "QRcode_encodeString"));
            functions.free = reinterpret_cast<decltype(&QRcode_free)>(::dlsym(library, "QRcode_free"));
        }
        if (functions.encodeString == nullptr || functions.free == nullptr) {
            // dlerror gives the loader's latest error, or null, in which case "not found" is told.
            const char *reason = ::dlerror();
            functions.failure = std::string("--qr needs libqrencode (") + QRENCODE_LIBRARY
                + "): " + (reason != nullptr ? reason : "not found");
        }
        return functions;
    }();
    return loaded;
}

} // namespace

std::optional<QrCode> QrCode::encode(std::string_view text, std::string &failure)
{
    const Qrencode &library = qrencode();
    if (!library.failure.empty()) {
        failure = library.failure;
        return std::nullopt;
    }
    // The C function takes a NUL-terminated string, which a string_view need not be.
    const std::string terminated(text);
    // Cleared so that a null result with errno left unset reports EINVAL and not an earlier error.
    errno = 0;
    // Version 0 lets the library pick the smallest version that fits; the final 1 makes it
    // case-sensitive.
    QRcode *drawn = library.encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (drawn == nullptr) {
        failure = std::string("cannot draw a QR code: ") + std::strerror(errno != 0 ? errno : EINVAL);
        return std::nullopt;
    }
    QrCode code;
    code.width = drawn->width;
    code.dark.resize(std::size_t(drawn->width) * std::size_t(drawn->width));
    for (std::size_t at = 0; at < code.dark.size(); ++at)
        code.dark[at] = (drawn->data[at] & 1) != 0;
    library.free(drawn);
    return code;
}

std::string QrCode::halfBlocks(bool colours) const
{
    std::string out;
    const int first = -QUIET_ZONE;
    const int end = width + QUIET_ZONE;
    // Each output line covers rows y and y+1: for width 21 the rows run from -4 to 24, giving 15
    // lines, the last of them with no bottom row.
    for (int y = first; y < end; y += 2) {
        // Black foreground on bright white background, reset before each newline.
        if (colours)
            out += "\x1b[30;107m";
        for (int x = first; x < end; ++x) {
            const bool top = isDark(x, y);
            const bool bottom = y + 1 < end && isDark(x, y + 1);
            // Both dark: a full block; only top: an upper half; only bottom: a lower half;
            // neither: a space.
            out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        if (colours)
            out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

std::vector<std::uint8_t> QrCode::pixels(int scale, int &side) const
{
    // For width 21 and scale 3, side is (21 + 8) * 3 = 87; dividing by scale maps each pixel to
    // its module, and dark modules become 0, light ones 255.
    side = (width + 2 * QUIET_ZONE) * scale;
    std::vector<std::uint8_t> image(std::size_t(side) * std::size_t(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image[std::size_t(y) * std::size_t(side) + std::size_t(x)] =
                isDark(x / scale - QUIET_ZONE, y / scale - QUIET_ZONE) ? 0 : 255;
    }
    return image;
}
