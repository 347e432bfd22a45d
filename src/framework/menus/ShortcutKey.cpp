/*
 * Splits a shortcut into the key after its last separator and the modifier words before it, then
 * rebuilds the text with the modifiers in a fixed order. Unknown modifier words are dropped, and a
 * repeated modifier appears only once.
 */
#include "framework/menus/ShortcutKey.h"

#include <vector>

namespace fw {

namespace {
bool IsSeparator(char c) { return c == '+' || c == '-'; }
}  // namespace

String ShortcutKey::Normalize(std::string_view text) {
    const String trimmed = Trim(text);
    std::string_view s = trimmed;
    if (s.empty()) return {};
    // The key is what follows the last separator; a separator at the very end is the key itself
    // ("Cmd++" is Cmd with "+").
    std::size_t keyStart = s.size() - 1;
    // For "Cmd+Shift+S" keyStart moves back to 10, so the key is "S"; for "Cmd++" the final '+'
    // follows a separator and is taken as the key, leaving "Cmd+" as the modifiers. A single "+"
    // on its own is also a key.
    if (!IsSeparator(s.back()) || s.size() == 1) {
        while (keyStart > 0 && !IsSeparator(s[keyStart - 1])) --keyStart;
    }
    const String key = Uppercase(s.substr(keyStart));
    std::string_view rest = s.substr(0, keyStart);
    bool ctrl = false, alt = false, shift = false;
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string_view word = rest.substr(start, end - start);
        if (Equals(word, "Cmd") || Equals(word, "Command") || Equals(word, "Ctrl") || Equals(word, "Control"))
            ctrl = true;
        else if (Equals(word, "Option") || Equals(word, "Opt") || Equals(word, "Alt"))
            alt = true;
        else if (Equals(word, "Shift"))
            shift = true;
        // Skips the separator; an empty word between two separators, as in "Cmd--X", matches no
        // modifier and is ignored.
        start = end + 1;
    }
    if (key.empty()) return {};
    String result;
    if (ctrl) result += "Ctrl+";
    if (alt) result += "Alt+";
    if (shift) result += "Shift+";
    return result + key;
}

String ShortcutKey::FromCommandKey(std::string_view key) {
    if (Trim(key).empty()) return {};
    // "n" becomes "Cmd+n" and then "Ctrl+N"; a blank key gives "" rather than a shortcut with no
    // key.
    return Normalize("Cmd+" + String(key));
}

}  // namespace fw
