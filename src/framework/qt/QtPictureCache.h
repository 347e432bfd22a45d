// Pictures as Qt pixmaps: the file's pixels, what the program drew into the picture, and its
// mask applied as transparency. Each picture is rendered again only when something was drawn
// into it (or its mask) since the last time.
#pragma once

#include <QPixmap>

#include "framework/graphics/Picture.h"

namespace fw::qt {

class QtPictureCache {
public:
    static QPixmap Pixmap(Picture& picture);
    static void Clear();
};

}  // namespace fw::qt
