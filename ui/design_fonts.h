#pragma once

class QFont;
class QString;

// The fonts of the design, or the closest installed ones.
namespace DesignFonts {

// The window's proportional font at the given pixel size.
QFont text(int pixelSize);

// Fixed pitch, so that any eight hex digits fit the 57-pixel field and line
// up; drawn without antialiasing, so that digits stay crisp and apart as in
// the design's bitmap font.
QFont code(int pixelSize);

// The font narrowed, then made smaller, only as far as needed for text to
// fit width: the design's boxes are sized for its own font, and a wider one
// installed instead would cut the captions.
// No smaller than smallestPixelSize: a text still too wide is then cut by
// whoever draws it.
QFont fittedToWidth(QFont font, const QString &text, int width, int smallestPixelSize = 7);

} // namespace DesignFonts
