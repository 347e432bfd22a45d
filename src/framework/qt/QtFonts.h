// The framework's font names and sizes as Qt fonts. "System" is the application's font; sizes are
// the old toolkit's points at 72 dots per inch, so they become pixel sizes, and the fixed layouts
// of the forms keep their proportions whatever the screen's resolution.
#pragma once

#include <QFont>

#include "framework/text/Text.h"

namespace fw::qt {

class QtFonts {
public:
    static QFont FontFor(const String& family, int points, bool bold, bool italic = false, bool underline = false);
};

}  // namespace fw::qt
