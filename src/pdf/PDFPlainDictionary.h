// Quick lookups of an object's own dictionary entry, for the passes that read one key of every
// object (opening's page list reads each page's /Type). They answer only when they are sure to
// find what the dictionary walk (PDFDictEntries::Find) finds; anything else gives nothing, and the
// caller asks the walk. The object's text is its header words ("12 0 obj"), then "<<". The walk
// finds a key's last entry: a key found answers when the text after it holds neither the key's
// letters nor a name escape, so that no later entry can follow.
//   ValueSpan: one pass over the tokens up to the key, for a dictionary whose bytes up to it hold
//     no strings, comments, hex strings, name escapes or stray brackets; where a later entry may
//     follow, on to the ">>" under the same rules, the last entry of the key taken.
//   QuickValueSpan: the same answer from fewer instructions: 32 bytes at a time are searched for
//     the bytes that matter (brackets, the key's candidates, what makes a dictionary not plain),
//     and only those, and the tokens just before a found key, are looked at. It gives nothing in
//     more cases than ValueSpan (any '#', '{' or '}' before the key, nesting past kMaxDepth, a
//     later entry that may follow), never another answer.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillark {

class PDFPlainDictionary {
public:
    // The raw value after `key` (as PDFLexer::ScanValue gives it) in the dictionary's last own entry
    // of it; nothing when the text is not plain as far as it is read or the key is not found. `key` is a
    // name of two bytes or more ("/Type") without '#'.
    static std::optional<std::string_view> ValueSpan(std::string_view text, std::string_view key);

    // How QuickValueSpan looks at 32 bytes: a byte at a time, with the SSE2 instructions every
    // x86-64 machine has, or with the widest this machine has (AVX2 where there is). Every way
    // gives the same answers; tests compare them.
    enum class Machine { Portable, Baseline, Widest };
    // ValueSpan's answer where it is found quickly; nothing where ValueSpan may say otherwise.
    // `plainHeaderEnd`, when not 0, is where the text's header ends as the scanner found it
    // (PDFObjectScanner::Extent::plainHeaderEnd), so that it is not read again.
    static std::optional<std::string_view> QuickValueSpan(std::string_view text, std::string_view key,
                                                          Machine machine = Machine::Widest,
                                                          std::size_t plainHeaderEnd = 0);

    // Containers open at once up to the key that QuickValueSpan follows; deeper is left to the others.
    static constexpr std::size_t kMaxDepth = 32;
};

}  // namespace quillark
