#pragma once

#include <QtGlobal>

// The program's pictures as pixels, made by the build from the picture files in icons/ with the
// toolkit's own readers: showing them decodes nothing.
namespace PicturePixels {

struct Picture
{
    const char *name;      // "open" for open_32.xpm
    int size;              // square: size × size pixels
    const quint32 *argb;   // QImage::Format_ARGB32, row by row
};

extern const Picture pictures[];
extern const int count;

} // namespace PicturePixels
