#pragma once

#include <QString>

// The design's names of the controls, set as object names in this one table,
// so that automation and style sheets find the controls by them. Code reaches
// the controls through typed members, never by these names.
namespace ObjectNames {

inline constexpr const char *WINDOW = "Form1";
inline constexpr const char *PROMPT = "Label2";
inline constexpr const char *CODE_CAPTION = "Label1";
inline constexpr const char *CODE_FIELD = "MaskEdit1";
inline constexpr const char *LOGO = "Image1";
inline constexpr const char *GRID = "Panel13";
inline constexpr const char *GRID_HEADING = "lblErrorTable";
// Parts the design does not have.
inline constexpr const char *COPIED_NOTE = "copiedNote";
inline constexpr const char *CELL_DETAILS = "cellDetails";

// The design counts its cells from 1: bit 0 is cell 1.
inline QString cell(int bit)
{
    return QStringLiteral("shpRealTimeError%1").arg(bit + 1);
}
inline QString cellCaption(int bit)
{
    return QStringLiteral("lblRealTimeError%1").arg(bit + 1);
}

} // namespace ObjectNames
