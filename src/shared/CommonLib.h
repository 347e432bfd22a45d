// The helper routines that every subsystem shares: a temporary file name, line reading from a
// binary stream, a search from the end, field splitting, Boolean texts, a path described in words,
// a shaded band, a white-space test and a file-name cleaner. No state is kept between calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/graphics/Color.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {
class BinaryStream;
class FolderItem;
class Graphics;
}  // namespace fw

namespace quillark {

class CommonLib {
public:
    static fw::Ref<fw::FolderItem> GetUniqueTempFile();
    // The same search from a given first number instead of a random draw (tests fix the draw).
    static fw::Ref<fw::FolderItem> GetUniqueTempFile(std::int64_t firstDraw);
    static fw::String BinaryStreamReadLine(const fw::Ref<fw::BinaryStream>& stream);
    static int RInStr(std::string_view source, std::string_view find);
    static fw::String DelimParse(fw::String& source, std::string_view delimiters, bool removeField,
                                 bool removeDelimiter);
    static bool String2Bool(std::string_view text);
    static fw::String Bool2String(bool value, int style);
    static fw::String GetFriendlyPathName(std::string_view path);
    static void DrawGentleCurve(const fw::Ref<fw::Graphics>& g, int x, int y, int width, int height,
                                fw::Color baseColor);
    static bool IsWhitespace(std::string_view text);
    static fw::String MakeSafeFilename(std::string_view name, std::string_view replacement);
};

}  // namespace quillark
