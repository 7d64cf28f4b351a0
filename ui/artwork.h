#pragma once

class QIcon;
class QPixmap;

// The pictures compiled into the program.
namespace Artwork {

QPixmap logo();
QIcon applicationIcon();

} // namespace Artwork
