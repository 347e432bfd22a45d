// Edits of dictionary text by splicing: set (replace or insert) an entry, replace a key and its
// value by another, delete an entry. Keys are those of the text's own dictionary (PDFDictEntries);
// a new entry goes before the ">>" that closes it. A key the dictionary holds more than once is
// held once after a set (with the new value, where the first was) or none after a delete, since
// readers differ in which of them they take. The caller holds the text and stores it back.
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
