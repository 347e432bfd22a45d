// What a backend attaches to a window it shows: the window tells it what changed, and the backend
// brings its native window in step. The window's state is the truth; a window without a view
// (headless runs, never shown) behaves the same.
#pragma once

namespace fw {

class Control;

enum class WindowAspect {
    Title,
    Geometry,    // position or size
    Shown,       // became visible, or was brought to the front
    Hidden,
    Modality,    // a modal showing began or ended
    Style,       // frame, buttons, limits, background
    Repaint,     // draw again at once
};

class WindowView {
public:
    virtual ~WindowView() = default;
    virtual void WindowChanged(WindowAspect aspect) = 0;
    // A control was added after the window was shown.
    virtual void ControlAdded(Control& control) = 0;
    // The window closed: the view lets go of its native window. The window object may live on.
    virtual void WindowClosed() = 0;
};

}  // namespace fw
