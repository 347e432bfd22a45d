// What a backend attaches to a control it shows: the control tells it which aspect of its state
// changed, and the backend brings its widget in step. Views only observe; the control's state is
// the truth, and a control without a view (headless runs, hidden windows) works the same.
#pragma once

namespace fw {

enum class ControlAspect {
    Geometry,    // left, top, width, height
    Visibility,  // own flag, page of its panel, or the panel's own visibility
    Enabled,
    Text,        // text, caption or heading texts
    Value,       // check state, popup selection, progress value, panel page, triangle state
    Font,
    Items,       // popup or menu items
    Picture,     // icon or backdrop
    HelpTag,
    Style,       // any other stored attribute the backend shows
    Repaint,     // contents changed: draw again
    Focus,       // the control is to take the keyboard focus
};

class ControlView {
public:
    virtual ~ControlView() = default;
    virtual void ControlChanged(ControlAspect aspect) = 0;
};

}  // namespace fw
