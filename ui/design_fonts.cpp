#include "design_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

namespace DesignFonts {

namespace {

// Looks a family up in the list of installed ones. QFontDatabase::hasFamily()
// would first ask fontconfig for a substitute of a missing family, which
// costs more than the rest of the window's start-up.
bool isInstalled(const QString &family)
{
    static const QStringList installed = QFontDatabase::families();
    return installed.contains(family, Qt::CaseInsensitive);
}

// Fitted to the pixel grid, as the design's bitmap font is: stems stay sharp
// at 11 pixels, and each glyph is drawn once rather than once per fraction
// of a pixel it may start at.
QFont fitted(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

QFont text(int pixelSize)
{
    struct Choice {
        QString family;
        int stretch;
    };
    static const Choice choice = []() -> Choice {
        if (isInstalled(QStringLiteral("MS Sans Serif")))
            return {QStringLiteral("MS Sans Serif"), QFont::Unstretched};
        // A little wider than the design's font: narrowed, the prompt fits its 224 pixels.
        if (isInstalled(QStringLiteral("Liberation Sans")))
            return {QStringLiteral("Liberation Sans"), 95};
        return {QGuiApplication::font().family(), QFont::Unstretched};
    }();
    QFont font(choice.family);
    font.setStretch(choice.stretch);
    return fitted(font, pixelSize);
}

QFont code(int pixelSize)
{
    QFont font = fitted(isInstalled(QStringLiteral("DejaVu Sans Mono"))
            ? QFont(QStringLiteral("DejaVu Sans Mono"))
            : QFontDatabase::systemFont(QFontDatabase::FixedFont),
        pixelSize);
    // Antialiased, neighbouring digits share grey columns (the zero's dot
    // even joins them into one band) wherever fontconfig turns hinting down.
    font.setStyleStrategy(QFont::NoAntialias);
    // Not narrowed with the window's font: digits keep their whole pitch.
    font.setStretch(QFont::Unstretched);
    return font;
}

QFont fittedToWidth(QFont font, const QString &text, int width, int smallestPixelSize)
{
    constexpr int NARROWEST_STRETCH = 80;
    constexpr int STRETCH_STEP = 5;
    while (QFontMetrics(font).horizontalAdvance(text) > width) {
        const int stretch = font.stretch() == QFont::AnyStretch ? QFont::Unstretched : font.stretch();
        if (stretch > NARROWEST_STRETCH)
            font.setStretch(stretch - STRETCH_STEP);
        else if (font.pixelSize() > smallestPixelSize)
            font.setPixelSize(font.pixelSize() - 1);
        else
            break;
    }
    return font;
}

} // namespace DesignFonts
