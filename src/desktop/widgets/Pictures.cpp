#include "Pictures.h"

#include "PicturePixels.h"

#include <QImage>
#include <QPixmap>
#include <cstring>

QIcon Pictures::icon(const char *name)
{
    QIcon icon;
    for (int i = 0; i < PicturePixels::count; ++i) {
        const PicturePixels::Picture &picture = PicturePixels::pictures[i];
        if (std::strcmp(picture.name, name) != 0)
            continue;
        // The image only points at the pixels; the pixmap is the copy.
        const QImage image(reinterpret_cast<const uchar *>(picture.argb), picture.size, picture.size,
                           QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
