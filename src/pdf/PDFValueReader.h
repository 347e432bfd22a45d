// Reading values out of PDF text without parsing it into a tree: a dictionary entry, an indirect
// reference, an array element, the start of stream data, and numbers read the framework's way.
// Keys are looked up among the text's own dictionary's keys only (PDFDictEntries). Comments are
// white space to every read here (PDFLexer::ScanValue): before a value, between a reference's
// tokens and between an array's items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/text/Text.h"
#include "pdf/PDFLexer.h"

namespace quillark {

class PDFValueReader {
public:
    // 0-based index just past the key among the text's own keys; npos when it is not there.
    static std::size_t AfterKey(std::string_view text, std::string_view key);
    // after[k] = AfterKey(text, keys[k]) for every k, the text's entries walked once.
    static void AfterKeys(std::string_view text, std::span<const std::string_view> keys, std::span<std::size_t> after);
    // The token after the key; "" when the key is absent.
    static fw::String GetDictValue(std::string_view text, std::string_view key);
    // GetDictValue for the key that ends at `after` (npos: none), as AfterKey(s) found it.
    static fw::String GetDictValueAt(std::string_view text, std::size_t after);
    // GetDictValue's text for the key that ends at `after` (npos: none), without a copy where the
    // token is its own text; a literal string is decoded into `decoded`, which the view then shows.
    static std::string_view DictValueAt(std::string_view text, std::size_t after, fw::String& decoded);
    // The object number of an "n g R" at the position (1-based, 0 read as 1); 0 or a negative
    // number when there is none. With `advance` the position moves past the "R".
    static int GetIndirectRef(int& position, std::string_view text, PDFLexer::Advance advance);
    static int GetIndirectRefFromKey(std::string_view text, std::string_view key);
    // GetIndirectRefFromKey for the key that ends at `after` (npos: none, which gives 0).
    static int IndirectRefAt(std::string_view text, std::size_t after);
    // The index-th token after the "[" (1-based); "" when the text is no array or index < 1.
    static fw::String GetArrayValue(std::string_view arrayText, int index);
    // out[k] = GetArrayValue(arrayText, k + 1) for every k, in one pass over the array.
    static void GetArrayValues(std::string_view arrayText, std::span<fw::String> out);
    // 1-based position of the first data byte after the keyword "stream" that ends before
    // `position`: one line end (CR LF, LF or CR) is skipped, nothing else.
    static int StreamDataStart(std::string_view text, int position);

    // The framework's Val, as a 32-bit or 64-bit integer (truncated toward zero, saturated).
    static std::int32_t IntValue(std::string_view text);
    static std::int64_t Int64Value(std::string_view text);
};

}  // namespace quillark
