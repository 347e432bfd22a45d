/*
 * Turns Qt key events into the framework's key text, modifiers, menu shortcut text and cancel
 * test. KeyText maps the special keys to one-character codes and otherwise passes on the typed
 * text as UTF-8. ShortcutText reads the modifiers through Modifiers, builds a Ctrl/Alt/Shift
 * prefix on a one-character key name and hands the result to ShortcutKey::Normalize.
 */
#include "framework/qt/QtKeys.h"

#include "framework/ui/KeyCodes.h"
#include "framework/menus/ShortcutKey.h"

namespace fw::qt {

namespace {
// The code is narrowed to a single char, so only its low eight bits are kept.
String OneCharacter(int code) { return String(1, static_cast<char>(code)); }
}  // namespace

String QtKeys::KeyText(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return: return OneCharacter(keys::kReturn);
    case Qt::Key_Enter: return OneCharacter(keys::kEnter);
    case Qt::Key_Tab:
        // Tab that arrives with Shift held gives the same back-tab code as Key_Backtab below, so
        // both forms of Shift+Tab look alike to the list.
        return OneCharacter(event.modifiers().testFlag(Qt::ShiftModifier) ? keys::kBackTab : keys::kTab);
    case Qt::Key_Backtab: return OneCharacter(keys::kBackTab);
    case Qt::Key_Backspace: return OneCharacter(keys::kBackspace);
    case Qt::Key_Escape: return OneCharacter(keys::kEscape);
    case Qt::Key_Left: return OneCharacter(keys::kLeft);
    case Qt::Key_Right: return OneCharacter(keys::kRight);
    case Qt::Key_Up: return OneCharacter(keys::kUp);
    case Qt::Key_Down: return OneCharacter(keys::kDown);
    case Qt::Key_Delete: return OneCharacter(keys::kDelete);
    case Qt::Key_Home: return OneCharacter(keys::kHome);
    case Qt::Key_End: return OneCharacter(keys::kEnd);
    case Qt::Key_PageUp: return OneCharacter(keys::kPageUp);
    case Qt::Key_PageDown: return OneCharacter(keys::kPageDown);
    default: break;
    }
    const QString text = event.text();
    // No text, or text that starts with a null character, gives "": the program never sees that
    // key.
    if (text.isEmpty() || text.at(0).isNull()) return {};
    const QByteArray utf8 = text.toUtf8();
    const auto first = static_cast<unsigned char>(utf8.at(0));
    // Only the first UTF-8 byte is tested; a multi-byte character's lead byte is 0xC2 or above, so
    // it passes.
    if (first < 32 || first == 127) return {};  // control characters from Ctrl combinations
    return String(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

InputModifiers QtKeys::Modifiers(Qt::KeyboardModifiers modifiers) {
    InputModifiers result;
    result.shift = modifiers.testFlag(Qt::ShiftModifier);
    // Meta and Control both set control, so either one makes ShortcutText and IsCancelKey treat
    // the key as a Ctrl combination.
    result.control = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
    result.alt = modifiers.testFlag(Qt::AltModifier);
    return result;
}

String QtKeys::ShortcutText(const QKeyEvent& event) {
    const InputModifiers modifiers = Modifiers(event.modifiers());
    if (!modifiers.control && !modifiers.alt) return {};
    const int key = event.key();
    String name;
    // Letters are named in upper case and digits as themselves; other printable ASCII keys use
    // their Qt code, which equals the character, e.g. Ctrl+Shift with Key_S gives "Ctrl+Shift+S"
    // before Normalize.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) name = String(1, static_cast<char>('A' + (key - Qt::Key_A)));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9) name = String(1, static_cast<char>('0' + (key - Qt::Key_0)));
    else if (key >= 0x20 && key < 0x7f) name = String(1, static_cast<char>(key));
    else return {};
    // The prefix is always built in the order Ctrl, Alt, Shift.
    String text;
    if (modifiers.control) text += "Ctrl+";
    if (modifiers.alt) text += "Alt+";
    if (modifiers.shift) text += "Shift+";
    return ShortcutKey::Normalize(text + name);
}

bool QtKeys::IsCancelKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape) return true;
    // Control comes through Modifiers, so Meta with a period also stops a job.
    return event.key() == Qt::Key_Period && Modifiers(event.modifiers()).control;
}

}  // namespace fw::qt
