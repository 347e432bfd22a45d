// Qt key events in the framework's terms: the key text the model's KeyDown events receive (the
// character typed, or a one-character code for the special keys), the modifiers, and the text of
// a menu shortcut ("Ctrl+Shift+S").
#pragma once

#include <QKeyEvent>

#include "framework/ui/InputModifiers.h"
#include "framework/text/Text.h"

namespace fw::qt {

class QtKeys {
public:
    // "" for keys the program never sees (modifiers alone, function keys).
    static String KeyText(const QKeyEvent& event);
    static InputModifiers Modifiers(Qt::KeyboardModifiers modifiers);
    // The shortcut text of a key pressed with Ctrl or Alt, or "" when neither is held.
    static String ShortcutText(const QKeyEvent& event);
    // Escape, or Ctrl with a period: the keys that stop a job.
    static bool IsCancelKey(const QKeyEvent& event);
};

}  // namespace fw::qt
