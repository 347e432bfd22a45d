// Edits of dictionary text by splicing: set (replace or insert) an entry, replace a key and its
// value by another, delete an entry. The caller holds the text and stores it back afterwards.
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

    // 0-based index just past the value that follows 0-based `afterKey`: the first token, and then
    // every token up to the next name, ">>", comment or the end of the text.
    static std::size_t ValueEnd(std::string_view dict, std::size_t afterKey);
    // 0-based index of the ">>" that closes the first "<<" of the text, or npos.
    static std::size_t ClosingOfFirstDictionary(std::string_view dict);
};

}  // namespace quillark
