// Edits of dictionary text by splicing: set (replace or insert) an entry, replace a key and its
// value by another, delete an entry. Keys are those of the text's own dictionary (PDFDictEntries);
// a new entry goes before the ">>" that closes it. Of a key the dictionary holds more than once,
// readers take the last entry: a set gives it the new value and removes the earlier ones, so the
// key is held once; a delete removes them all. The caller holds the text and stores it back.
#pragma once

#include <cstddef>
#include <string_view>

#include "framework/text/Text.h"

namespace quillark {

class PDFDictEditor {
public:
    static bool SetDictValue(fw::String& dict, std::string_view key, std::string_view value);
    static bool UpdateDictKeyValue(fw::String& dict, std::string_view oldKey, std::string_view newKey,
                                   std::string_view value);
    static bool DeleteDictKey(fw::String& dict, std::string_view key);

};

}  // namespace quillark
