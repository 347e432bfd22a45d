// A preferences store that opens its arrays and its file format to the tests, and describes each
// entry as one line of text so that a whole store can be compared at once.
#pragma once

#include <charconv>
#include <string>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "framework/ui/Window.h"
#include "shared/PrefsManager.h"

namespace quillark::test {

// A window placed and sized as given, for the window-rectangle entries.
inline fw::Ref<fw::Window> MakeWindow(int top, int left, int height, int width) {
    auto window = fw::MakeRef<fw::Window>();
    window->SetTop(top);
    window->SetLeft(left);
    window->SetHeight(height);
    window->SetWidth(width);
    return window;
}

class TestPrefs : public PrefsManager {
public:
    using PrefsManager::PrefsManager;
    using PrefsManager::KeyIndex;
    using PrefsManager::pFile;
    using PrefsManager::Read;
    using PrefsManager::theColors;
    using PrefsManager::theNames;
    using PrefsManager::thePrefs;
    using PrefsManager::theTypes;

    std::string Written() const {
        auto stream = fw::BinaryStream::InMemory();
        WriteTo(*stream);
        return stream->Bytes();
    }
    void ReadBytes(std::string bytes) {
        auto stream = fw::BinaryStream::FromBytes(std::move(bytes));
        ReadFrom(*stream);
    }

    // "type name = value" for entry i, with "(deleted)" after a deleted one.
    std::string Describe(int i) const {
        const PrefValue& v = thePrefs[i];
        std::string value;
        switch (theTypes[i]) {
        case kPrefInteger: value = std::to_string(v.IntegerValue()); break;
        case kPrefDouble: value = Shortest(v.DoubleValue()); break;
        case kPrefString: value = "\"" + v.Text() + "\""; break;
        case kPrefBoolean: value = v.BooleanValue() ? "true" : "false"; break;
        case kPrefSingle: value = Shortest(v.SingleValue()); break;
        case kPrefDate: value = v.DateValue() ? Shortest(v.DateValue()->TotalSeconds()) : "nil"; break;
        case kPrefColor: {
            const fw::Color c = theColors[v.ColorIndexValue()];
            value = "#" + std::to_string(v.ColorIndexValue()) + " " + std::to_string(c.red) + "," +
                    std::to_string(c.green) + "," + std::to_string(c.blue);
            break;
        }
        case kPrefWindowRect: {
            const WindowRect r = v.WindowRectValue();
            value = std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.height) + "," +
                    std::to_string(r.width);
            break;
        }
        default: value = "?";
        }
        std::string line = std::to_string(theTypes[i]) + " " + theNames[i] + " = " + value;
        if (theFlags[i] != 0) line += " (deleted)";
        return line;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> lines;
        for (int i = 1; i <= Count(); ++i) lines.push_back(Describe(i));
        return lines;
    }

private:
    template <class T>
    static std::string Shortest(T value) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
};

}  // namespace quillark::test
