// The modifier keys held during a click or a key press. Command is Ctrl, Option is Alt.
#pragma once

namespace fw {

struct InputModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

}  // namespace fw
