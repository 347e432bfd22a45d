/*
 * Turns a Picture into a QPixmap and keeps one cached pixmap per picture id. Pixmap renders the
 * loaded file plus the picture's replayed drawing calls, then applies the mask, if any, to the
 * alpha channel. The counts of drawing calls in the picture and in its mask, and whether a mask
 * exists, are stored with the pixmap. A later call rebuilds only when one of these differs. Clear
 * drops every entry, so each picture is rendered again on its next request.
 */
#include "framework/qt/QtPictureCache.h"

#include <QImage>
#include <QPainter>
#include <map>

#include "framework/qt/QtGraphicsPainter.h"

namespace fw::qt {

namespace {

// What a cached pixmap was built from: the call counts of the picture and its mask, and whether it
// had a mask.
struct Entry {
    std::size_t drawn = 0;
    std::size_t maskDrawn = 0;
    bool hadMask = false;
    QPixmap pixmap;
};

std::map<std::uint64_t, Entry>& Cache() {
    static std::map<std::uint64_t, Entry> cache;
    return cache;
}

QImage Render(Picture& picture) {
    QImage image;
    if (!picture.SourcePath().empty()) image.load(QString::fromStdString(picture.SourcePath()));
    if (image.isNull()) {
        // With no file or a file that fails to load, the drawing starts on a transparent canvas;
        // the size is at least 1×1 even when the picture reports 0.
        image = QImage(std::max(1, picture.Width()), std::max(1, picture.Height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (!picture.Graphics()->Calls().empty()) {
        QPainter painter(&image);
        QtGraphicsPainter::Replay(painter, *picture.Graphics(), QPoint(0, 0));
    }
    return image;
}

}  // namespace

QPixmap QtPictureCache::Pixmap(Picture& picture) {
    auto mask = picture.Mask(false);
    // A first request creates an entry with a null pixmap, so it always falls through to a render.
    Entry& entry = Cache()[picture.Id()];
    const std::size_t drawn = picture.Graphics()->Calls().size();
    const std::size_t maskDrawn = mask ? mask->Graphics()->Calls().size() : 0;
    if (!entry.pixmap.isNull() && entry.drawn == drawn && entry.maskDrawn == maskDrawn && entry.hadMask == !mask.IsNil())
        return entry.pixmap;
    QImage image = Render(picture);
    if (mask) {
        // Black shows the picture, white hides it; what the mask leaves unpainted hides it too.
        const QImage maskImage = Render(*mask).convertToFormat(QImage::Format_ARGB32);
        // Straight (not premultiplied) alpha, so scaling alpha alone while keeping RGB is correct.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                int shown = 0;
                if (x < maskImage.width() && y < maskImage.height()) {
                    const QRgb m = maskImage.pixel(x, y);
                    // For example, a mid-grey mask pixel (gray 128) gives shown 127, so an opaque
                    // picture pixel becomes alpha 127.
                    shown = qAlpha(m) == 0 ? 0 : 255 - qGray(m);
                }
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) * shown / 255);
            }
        }
    }
    entry.drawn = drawn;
    entry.maskDrawn = maskDrawn;
    entry.hadMask = !mask.IsNil();
    entry.pixmap = QPixmap::fromImage(image);
    return entry.pixmap;
}

void QtPictureCache::Clear() { Cache().clear(); }

}  // namespace fw::qt
