// PropertyListBox: the list as one text and back, and the command-line form.
//
// Text form, with nothing between rows and no header; Tab is character 9:
//   row     := key Tab state Tab [ length Tab value ]
//   state   := "1" when enabled, "0" when not (on reading, anything but "0" is enabled)
//   length  := the value's length in characters, decimal
// The value part follows only rows whose type is above 0 (not group headers), so a text reads
// back correctly only into a list with the same keys and kinds of rows. Because the value is
// counted, it may hold Tabs and line ends.
//
// Reading is bounded whatever the text: every record moves the position forward, a record whose
// Tab is missing ends the reading, and a length is never negative or longer than the text left.
#include "propertylist/PropertyListBox.h"

#include <algorithm>

#include "framework/text/TextUtf8.h"
#include "framework/runtime/Yield.h"

namespace quillark {

fw::String PropertyListBox::Serialize() {
    fw::String text;
    for (int r = 0; r < ListCount(); ++r) {
        text += Cell(r, KeyColumn);
        text += '\t';
        text += StateOf(r) ? '1' : '0';
        text += '\t';
        if (TypeOf(r) > TypeGroup) {
            const fw::String value = Cell(r, ValueColumn);
            text += fw::Str(fw::Len(value));
            text += '\t';
            text += value;
        }
        fw::Yield();
    }
    return text;
}

void PropertyListBox::Deserialize(std::string_view source) {
    // Our own copy: the PropertyChanged handlers run while we read.
    const fw::String text(source);
    const std::string_view s = text;
    const std::int64_t length = fw::Len(s);
    std::size_t at = 0;      // byte offset of the position
    std::int64_t p = 1;      // the same position, in characters from 1
    auto moveTo = [&](std::size_t to) {
        p += fw::Len(s.substr(at, to - at));
        at = to;
    };
    while (p < length) {
        const std::size_t keyEnd = s.find('\t', at);
        if (keyEnd == std::string_view::npos) return;
        const std::size_t stateEnd = s.find('\t', keyEnd + 1);
        if (stateEnd == std::string_view::npos) return;
        const fw::String key(s.substr(at, keyEnd - at));
        const bool state = s.substr(keyEnd + 1, stateEnd - keyEnd - 1) != "0";
        moveTo(stateEnd + 1);
        // The first row of that key takes the record's state and, for a setting row, its value
        // part. Later rows of the same key are never reached by key, and reading a value part
        // for each of them would take the next records' text for values.
        for (int r = 0; r < ListCount(); ++r) {
            if (!TextsMatch(Cell(r, KeyColumn), key)) {
                fw::Yield();
                continue;
            }
            SetState(key, state);
            if (TypeOf(r) > TypeGroup) {
                const std::size_t lengthEnd = s.find('\t', at);
                if (lengthEnd == std::string_view::npos) return;
                const std::int32_t count =
                    std::max<std::int32_t>(0, fw::ToInteger(fw::Val(s.substr(at, lengthEnd - at))));
                moveTo(lengthEnd + 1);
                const fw::utf8::Advance value = fw::utf8::AdvanceChars(s, at, count);
                const fw::String valueText(s.substr(at, value.offset - at));
                p += value.stepped;
                at = value.offset;
                SetProperty(key, valueText);
            }
            break;
        }
        fw::Yield();
    }
}

int PropertyListBox::ApplyCommands(std::string_view text) {
    // Command lines ("GROUP" with ","-separated arguments, "PROPERTY", "MENU"; keyword first)
    // end at CR, up to the first empty line. No command builds anything: each line is passed
    // over and the list stays as it is.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\r', at);
        if (end == at) break;  // an empty line ends the commands
        at = end == std::string_view::npos ? text.size() : end + 1;
        fw::Yield();
    }
    return 0;
}

}  // namespace quillark
