// The fields of a list's line in a workflow file ("Bookmark=", "Pagelabel="). Two forms:
//     plain    fields separated by single blanks, the last one taking the rest of the line
//     quoted   every field in double quotes, a quote inside a field doubled, the fields separated
//              by blanks:  "1" "1" "=$P - 1" "null" "Untitled"
// The plain form cannot carry a blank inside a field before the last one, and it hides an empty
// last field in a blank at the line's end; the quoted form carries any text. A value is quoted
// only when every one of its fields is, which no plain line ever was (its second field is a
// one-character code), so older files read as they always did.
#pragma once

#include <string_view>
#include <vector>

#include "framework/text/Text.h"

namespace quillark {

class ListLineFields {
public:
    // The fields written so that Split gives them back unchanged: plain when that form holds
    // them and shows every one, else quoted.
    static fw::String Join(const std::vector<fw::String>& fields);
    // Exactly `count` fields: those of the quoted form when the value is one, else cut from the
    // plain form (missing fields empty).
    static std::vector<fw::String> Split(std::string_view value, std::size_t count);

private:
    static bool Quoted(std::string_view value, std::size_t count, std::vector<fw::String>& fields);
};

}  // namespace quillark
