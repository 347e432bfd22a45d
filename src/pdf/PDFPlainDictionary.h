// Quick lookups of an object's own dictionary entry, for the passes that read one key of every
// object (opening's page list reads each page's /Type). They answer only when they are sure to
// find what the dictionary walk (PDFDictEntries::Find) finds; anything else gives nothing, and the
// caller asks the walk. The object's text is its header words ("12 0 obj"), then "<<".
//   ValueSpan: one pass over the tokens up to the key, for a dictionary whose bytes up to it hold
//     no strings, comments, hex strings, name escapes or stray brackets.
//   QuickValueSpan: the same answer from fewer instructions: the key's bytes are searched for,
//     sixteen bytes at a time where the machine allows, and only the brackets met on the way and
//     the tokens just before a found key are looked at. It gives nothing in more cases than
//     ValueSpan (any '#', '{' or '}' before the key, nesting past kMaxDepth), never another answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillark {

class PDFPlainDictionary {
public:
    // The raw token after `key` (as PDFLexer::Scan gives it) when the entry is the dictionary's
    // own; nothing when the text is not plain up to the key or the key is not found. `key` is a
    // name of two bytes or more ("/Type") without '#'.
    static std::optional<std::string_view> ValueSpan(std::string_view text, std::string_view key);
    // ValueSpan's answer where it is found quickly; nothing where ValueSpan may say otherwise.
    static std::optional<std::string_view> QuickValueSpan(std::string_view text, std::string_view key);

    // Containers open at once up to the key that QuickValueSpan follows; deeper is left to the others.
    static constexpr std::size_t kMaxDepth = 32;

private:
    // Index after the dictionary's "<<", past at most three header words; nothing for any other shape.
    static std::optional<std::size_t> BodyStart(std::string_view text);
    // Whether the name at `at`, at the top level of the dictionary whose entries begin at `body`,
    // is one of its keys or a value: names in a row after a value (or after "<<") are key, value,
    // key, ... Unknown when what comes before them is no plain dictionary's.
    enum class Role { Key, Value, Unknown };
    static Role RoleAt(std::string_view text, std::size_t body, std::size_t at);
    // The token PDFLexer::Scan finds at `from`.
    static std::string_view TokenAt(std::string_view text, std::size_t from);
    static std::size_t SkipWhitespace(std::string_view text, std::size_t i);
    static std::size_t RegularEnd(std::string_view text, std::size_t i);
    static std::size_t ContainerEnd(std::string_view text, std::size_t at);
};

}  // namespace quillark
