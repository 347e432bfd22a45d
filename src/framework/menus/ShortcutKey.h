// Menu shortcut texts in one canonical form, so that a stored text and a pressed key compare:
// "Cmd+Shift+S", "cmd+shift+s" and "Cmd-Shift-S" all become "Ctrl+Shift+S", and the odd
// "Cmd+option-O" becomes "Ctrl+Alt+O". Cmd and Control mean Ctrl, Option and Opt mean Alt; the
// key is upper-cased. Modifiers are ordered Ctrl, Alt, Shift.
#pragma once

#include <string_view>

#include "framework/text/Text.h"

namespace fw {

class ShortcutKey {
public:
    // "" for an empty text or one without a key.
    static String Normalize(std::string_view text);
    // The shortcut of a menu item's CommandKey: Cmd with that key.
    static String FromCommandKey(std::string_view key);
};

}  // namespace fw
