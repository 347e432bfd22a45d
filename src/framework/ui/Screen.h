// The main screen's area that windows may use (without panels and docks). The Qt backend sets
// it from the real screen when it starts; headless runs keep a fixed area that tests may replace.
#pragma once

namespace fw {

struct Screen {
    int AvailableTop = 0;
    int AvailableLeft = 0;
    int AvailableWidth = 1280;
    int AvailableHeight = 800;
    // The height of the bars a window shows above its content (its title bar, and the menu bar
    // a document window carries), where the backend knows them; 0 headless.
    int WindowBarsHeight = 0;

    // Where a window of the given size goes to lie inside the area: moved the least, and by its
    // top-left corner first when it is larger than the area. The top is that of the window's
    // content: the bars above it lie inside the area too.
    int LeftWithin(int left, int width) const;
    int TopWithin(int top, int height) const;
    // The most height a window's content may take and still fit below its bars.
    int HeightWithin() const;
};

Screen MainScreen();
void SetMainScreen(const Screen& screen);

}  // namespace fw
