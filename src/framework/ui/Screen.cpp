#include "framework/ui/Screen.h"

namespace fw {

namespace {
Screen& Current() {
    static Screen screen;
    return screen;
}
}  // namespace

Screen MainScreen() { return Current(); }

void SetMainScreen(const Screen& screen) { Current() = screen; }

}  // namespace fw
