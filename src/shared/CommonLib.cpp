// The shared helper routines. Text positions count UTF-8 characters and comparisons ignore the
// case of ASCII letters, as the framework's string functions do.
#include "shared/CommonLib.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "framework/runtime/Clock.h"
#include "framework/files/FolderItem.h"
#include "framework/graphics/Graphics.h"
#include "framework/core/Random.h"
#include "framework/files/SpecialFolder.h"
#include "framework/text/TextUtf8.h"
#include "framework/runtime/Yield.h"

namespace quillark {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;

// Byte offsets of every character start of `s`, followed by s.size(), so that character k
// (1-based) spans [starts[k - 1], starts[k]).
std::vector<std::size_t> CharacterStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    starts.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size(); i += fw::utf8::CharLength(s, i)) starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

// Whether two whole characters are the same, ignoring the case of ASCII letters.
bool SameCharacter(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fw::utf8::FoldAscii(static_cast<unsigned char>(a[i])) !=
            fw::utf8::FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Drawing coordinates are computed wide and then held to the int range, so that extreme
// arguments cannot overflow.
int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

fw::Ref<fw::FolderItem> CommonLib::GetUniqueTempFile() {
    // Every call makes its own generator seeded with the tick count, so two calls in one tick
    // start from the same number.
    fw::Random random;
    random.SetSeed(fw::Ticks());
    return GetUniqueTempFile(random.InRange(0, 65535));
}

fw::Ref<fw::FolderItem> CommonLib::GetUniqueTempFile(std::int64_t firstDraw) {
    const fw::Ref<fw::FolderItem> temporary = fw::SpecialFolder::Temporary();
    // n has no upper bound: it may pass 65535 when many candidates exist.
    std::int64_t n = firstDraw;
    fw::Ref<fw::FolderItem> candidate = temporary->Child("TEMP" + fw::Str(n));
    while (candidate->Exists()) {
        ++n;
        candidate = temporary->Child("TEMP" + fw::Str(n));
        fw::Yield();
    }
    return candidate;
}

fw::String CommonLib::BinaryStreamReadLine(const fw::Ref<fw::BinaryStream>& stream) {
    if (!stream) return {};
    fw::String line;
    char byte = 0;
    bool endedOnCR = false;
    for (;;) {
        // Nothing read means the end, or a stream that failed: either way the line is over.
        if (stream->ReadInto(&byte, 1) != 1) break;
        if (byte == kCR || byte == kLF) {
            endedOnCR = byte == kCR;
            break;
        }
        line.push_back(byte);
        fw::Yield();
        if (stream->EOF()) break;
    }
    if (endedOnCR) {
        // CR LF is one line end; a lone CR is one too, so step back over the byte after it.
        const std::int64_t mark = stream->Position();
        char next = 0;
        if (stream->ReadInto(&next, 1) != 1 || next != kLF) stream->SetPosition(mark);
    }
    return line;
}

int CommonLib::RInStr(std::string_view source, std::string_view find) {
    const std::vector<std::size_t> starts = CharacterStarts(source);
    const std::int64_t sourceLength = static_cast<std::int64_t>(starts.size()) - 1;
    const std::int64_t findLength = fw::Len(find);
    // The k characters at a candidate equal `find` only if they take as many bytes, since
    // case folding touches ASCII letters alone.
    for (std::int64_t p = sourceLength - findLength + 1; p >= 1; --p) {
        const std::size_t from = starts[p - 1];
        const std::size_t to = starts[p - 1 + findLength];
        if (to - from == find.size() && fw::Equals(source.substr(from, to - from), find))
            return static_cast<int>(p);
        fw::Yield();
    }
    return 0;
}

fw::String CommonLib::DelimParse(fw::String& source, std::string_view delimiters, bool removeField,
                                 bool removeDelimiter) {
    // The split falls at the earliest character of `source` that is one of the delimiters.
    std::vector<std::string_view> delimiterChars;
    for (std::size_t i = 0; i < delimiters.size();) {
        const std::size_t length = fw::utf8::CharLength(delimiters, i);
        delimiterChars.push_back(delimiters.substr(i, length));
        i += length;
    }
    const std::string_view text = source;
    std::size_t at = 0;
    std::size_t delimiterLength = 0;
    if (!delimiterChars.empty()) {
        for (; at < text.size(); at += fw::utf8::CharLength(text, at)) {
            const std::string_view here = text.substr(at, fw::utf8::CharLength(text, at));
            const bool isDelimiter = std::any_of(delimiterChars.begin(), delimiterChars.end(),
                                                 [&](std::string_view d) { return SameCharacter(here, d); });
            if (isDelimiter) {
                delimiterLength = here.size();
                break;
            }
            fw::Yield();
        }
    }
    if (delimiterLength == 0) {
        fw::String whole = source;
        if (removeField) source.clear();
        return whole;
    }
    fw::String field(text.substr(0, at));
    if (removeDelimiter)
        source.erase(0, at + delimiterLength);
    else if (removeField)
        source.erase(0, at);
    return field;
}

bool CommonLib::String2Bool(std::string_view text) {
    // Exactly these words, in any case; nothing is trimmed.
    return fw::Equals(text, "TRUE") || fw::Equals(text, "T") || text == "1";
}

fw::String CommonLib::Bool2String(bool value, int style) {
    switch (style) {
    case 1: return value ? "TRUE" : "FALSE";
    case 2: return value ? "true" : "false";
    case 3: return value ? "T" : "F";
    case 4: return value ? "1" : "0";
    default: return value ? "True" : "False";
    }
}

fw::String CommonLib::GetFriendlyPathName(std::string_view path) {
    // Every job shows one: the parts are joined into one string of the right size.
    const auto joined = [](std::initializer_list<std::string_view> parts) {
        std::size_t size = 0;
        for (const std::string_view part : parts) size += part.size();
        fw::String text;
        text.reserve(size);
        for (const std::string_view part : parts) text += part;
        return text;
    };
    const std::size_t firstColon = path.find(':');
    // Callers pass absolute paths, which always hold a ":"; a bare name is taken as a file.
    if (firstColon == std::string_view::npos) return joined({"file '", path, "'"});
    const std::string_view disk = path.substr(0, firstColon);
    std::string_view rest = path.substr(firstColon);
    if (rest == ":") return joined({"root of the disk '", disk, "'"});
    if (rest.size() > 1 && rest.back() == ':') {
        rest.remove_suffix(1);
        const std::string_view folder = rest.substr(rest.rfind(':') + 1);
        return joined({"folder '", folder, "' on the disk '", disk, "'"});
    }
    const std::size_t lastColon = rest.rfind(':');
    const std::string_view name = rest.substr(lastColon + 1);
    const std::string_view parentPart = rest.substr(0, lastColon);
    if (parentPart.empty()) return joined({"file '", name, "' at the root of the disk '", disk, "'"});
    const std::string_view parent = parentPart.substr(parentPart.rfind(':') + 1);
    return joined({"file '", name, "' in the folder '", parent, "' on the disk '", disk, "'"});
}

void CommonLib::DrawGentleCurve(const fw::Ref<fw::Graphics>& g, int x, int y, int width, int height,
                                fw::Color baseColor) {
    fw::Graphics& graphics = *g;  // a nil context raises the nil-object exception here
    if (height > 20) {
        graphics.SetForeColor(baseColor);
        graphics.FillRect(x, y, width, height - 20);
    }
    const std::int64_t right = std::int64_t(x) + width;
    for (int k = 1; k <= 20; ++k) {
        graphics.SetForeColor(fw::RGB(std::max(baseColor.red - k, 0), std::max(baseColor.green - k, 0),
                                      std::max(baseColor.blue - k, 0)));
        const int row = ClampToInt(std::int64_t(y) + height - 20 + (k - 1));
        graphics.DrawLine(x, row, ClampToInt(right), row);
        fw::Yield();
    }
}

bool CommonLib::IsWhitespace(std::string_view text) {
    // The white-space codes are all ASCII, and an ASCII byte is always a character of its own.
    if (text.empty()) return false;
    switch (text.front()) {
    case 9: case 10: case 11: case 12: case 13: case 32: return true;
    default: return false;
    }
}

fw::String CommonLib::MakeSafeFilename(std::string_view name, std::string_view replacement) {
    // ":" and "/" are ASCII, so a byte scan finds exactly the characters to replace.
    fw::String safe;
    safe.reserve(name.size());
    for (char c : name) {
        if (c == ':' || c == '/')
            safe.append(replacement);
        else
            safe.push_back(c);
        fw::Yield();
    }
    return safe;
}

}  // namespace quillark
