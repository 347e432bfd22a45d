// Names for a file that is renamed or moved into a folder without replacing anything there: the
// name asked for, else the same with " 2", " 3", … before its ending, each cut where the file
// system's limit on a name requires, from the end of the part before the ending and never inside
// a UTF-8 character.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {
class FolderItem;
}

namespace quillark {

class FreeFileName {
public:
    // The longest name, in bytes, that the file systems we write to accept.
    static constexpr std::size_t kMaxNameBytes = 255;
    // How many names are tried before the file is taken to fit nowhere.
    static constexpr int kMaxAttempts = 1000;

    // The attempt-th name (1: "<stem><ending>", then "<stem> <attempt><ending>"), within
    // kMaxNameBytes. An ending too long to leave room for any of the stem is cut as part of it.
    static fw::String Candidate(std::string_view stem, std::string_view ending, int attempt);
    // The longest start of text within maxBytes that does not end inside a UTF-8 character.
    static std::string_view CutAtCharacter(std::string_view text, std::size_t maxBytes);
    // A file's name split before its extension ("dup.pdf": "dup", ".pdf"); a name whose only dot
    // leads it, or that has none, has no extension.
    static std::pair<std::string_view, std::string_view> StemAndExtension(std::string_view name);

    // Offers the candidates that name no item in folder to take (a rename or a move to that item)
    // until it accepts one, and gives that name; "" when a candidate was refused for another
    // reason than its name being taken, or when every candidate was taken.
    static fw::String Take(const fw::FolderItem& folder, std::string_view stem, std::string_view ending,
                           const std::function<bool(const fw::Ref<fw::FolderItem>& target)>& take);
};

}  // namespace quillark
