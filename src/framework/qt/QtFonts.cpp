#include "framework/qt/QtFonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace fw::qt {

QFont QtFonts::FontFor(const String& family, int points, bool bold, bool italic, bool underline) {
    QFont font = QApplication::font();
    const QString name = QString::fromStdString(family);
    // The old toolkit's own families ("System", "Geneva", ...) are not on this system: they
    // become the application's font; a family that is installed is used as it is.
    if (!family.empty() && !Equals(family, "System") && QFontDatabase::hasFamily(name)) font.setFamily(name);
    font.setPixelSize(std::max(6, (points > 0 ? points : 12) + 1));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

}  // namespace fw::qt
