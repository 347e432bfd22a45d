#include "framework/ui/Screen.h"

#include <algorithm>

namespace fw {

namespace {
int Within(int position, int size, int areaStart, int areaSize) {
    return std::max(areaStart, std::min(position, areaStart + areaSize - size));
}

Screen& Current() {
    static Screen screen;
    return screen;
}
}  // namespace

int Screen::LeftWithin(int left, int width) const { return Within(left, width, AvailableLeft, AvailableWidth); }

int Screen::TopWithin(int top, int height) const {
    // A title bar out of reach leaves the user no way to move the window back.
    return Within(top, height, AvailableTop + WindowBarsHeight, HeightWithin());
}

int Screen::HeightWithin() const { return std::max(0, AvailableHeight - WindowBarsHeight); }

Screen MainScreen() { return Current(); }

void SetMainScreen(const Screen& screen) { Current() = screen; }

}  // namespace fw
