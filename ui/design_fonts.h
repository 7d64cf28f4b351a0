#pragma once

class QFont;

// The fonts of the design, or the closest installed ones.
namespace DesignFonts {

// The window's proportional font at the given pixel size.
QFont text(int pixelSize);

// Fixed pitch, so that any eight hex digits fit the 57-pixel field and line up.
QFont code(int pixelSize);

} // namespace DesignFonts
