#pragma once

#include <QPaintDevice>
#include <QtMath>

// Window geometry is given in twips, 1440 to the inch, and converted with the screen's logical DPI.
namespace Twips {

inline int toPixelsX(int twips, const QPaintDevice &device) { return qRound(twips * device.logicalDpiX() / 1440.0); }
inline int toPixelsY(int twips, const QPaintDevice &device) { return qRound(twips * device.logicalDpiY() / 1440.0); }
inline int fromPixelsX(int pixels, const QPaintDevice &device) { return qRound(pixels * 1440.0 / device.logicalDpiX()); }
inline int fromPixelsY(int pixels, const QPaintDevice &device) { return qRound(pixels * 1440.0 / device.logicalDpiY()); }

} // namespace Twips
