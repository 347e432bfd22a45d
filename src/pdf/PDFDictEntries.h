// Finds the entries of a text's own dictionary: the first dictionary at the text's top level (an
// object's "n g obj << ... >>", a trailer's "<< ... >>"), or the top level itself when the text
// holds no dictionary there (a bare "/Type /Page /Count 1"). Keys are matched only among that
// dictionary's own keys: never inside strings, nested dictionaries, arrays, comments or stream
// data. Names compare after their #xx escapes are decoded, so "/Ti#74le" is "/Title". Of a key
// given more than once, the last entry is the key's, as other readers take it.
// Nested dictionaries and arrays are stepped over with their strings taken as text, so a ">>"
// or "]" inside a string does not end them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PDFLexer.h"

namespace quillark {

class PDFDictEntries {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    struct Entry {
        std::size_t keyStart = npos;  // 0-based; npos when the key is not there
        std::size_t keyEnd = npos;    // just past the key: where its value's white space begins
        std::size_t valueEnd = npos;  // just past its value's last token
        bool Found() const { return keyStart != npos; }
    };

    struct Lookup {
        Entry entry;
        // The ">>" that closes the own dictionary when the walk reached it; npos otherwise.
        std::size_t closing = npos;
        // The text ended before the dictionary closed: a longer text could still hold the key, or
        // a later entry of it.
        bool ranOut = false;
    };

    // Whether a lookup also measures the value of the key it finds (edits need it, reads do not).
    enum class Extent { KeyOnly, WithValue };

    // The last own entry named `key` (with its "/"), and how the walk of the own dictionary ended.
    // With KeyOnly the entry's valueEnd is npos.
    static Lookup Find(std::string_view text, std::string_view key, Extent extent = Extent::WithValue);
    // Every own entry named `key`, in text order, each with its value, in one walk: a dictionary
    // may hold a key more than once, and readers differ in which of them they take.
    static void FindAll(std::string_view text, std::string_view key, std::vector<Entry>& found);
    // keyEnds[k] = Find(text, keys[k], KeyOnly).entry.keyEnd for every k, in one walk of the
    // entries: a reader of several keys of one dictionary compares the text once.
    static void FindEach(std::string_view text, std::span<const std::string_view> keys, std::span<std::size_t> keyEnds);
    // Tells the lookups that the editor turned `before` into `after` by changing only what follows
    // `from`, the start of one of its entries or its closing ">>"; the next lookup into `after`
    // then walks only from there.
    static void Edited(std::string_view before, std::string_view after, std::size_t from);
    // Forgets the walk that lookups into the same text share (tests compare against a fresh walk).
    static void ForgetWalked();
    // The ">>" closing the own dictionary; npos when the text has none that closes.
    static std::size_t Closing(std::string_view text);

    // The own entries, in text order, and the closing ">>" of a text whose own dictionary is plain:
    // opened by "<<" and closed by ">>", holding nothing but entries whose keys have no #xx escape
    // and whose values are each one complete value (a name, number or keyword, a closed string,
    // dictionary or array, or "n g R"), with no comment between them. In such a text, splicing an
    // entry out, a plain entry in before the ">>", or a plain value in place of another changes
    // how nothing else reads. False for any other text and for texts too long to be remembered
    // (lookups into those walk again each time). Shares the walk lookups share.
    static bool PlainEntries(std::string_view text, std::vector<Entry>& entries, std::size_t& closing);
    // Tells the lookups that a text is now `after`, whose own dictionary is plain with these
    // entries and closing: the caller spliced a plain text's entries, values or new entries, each
    // plain, and knows where everything went. The lookups take that as their walk of `after`.
    static void EditedPlain(std::string_view after, const std::vector<Entry>& entries, std::size_t closing);
    // Whether `value`, spliced between blanks as an entry's value, reads as one complete value in
    // the sense above, whatever surrounds it.
    static bool IsPlainValue(std::string_view value);
    // Whether `key` reads as one name, with no #xx escape.
    static bool IsPlainKey(std::string_view key);

    // Just past the value that follows the key ending at `afterKey`: its first token, whatever it
    // is, then every token up to the next name, ">>" or the end. Comments are white space: those
    // before and inside the value lie within it, those after it do not.
    // A key directly followed by ">>" has no value: `afterKey` itself.
    static std::size_t ValueEnd(std::string_view text, std::size_t afterKey);
    // The same, and the token after the value (the next key, ">>" or the end; never a comment).
    static std::size_t ValueEndAndNext(std::string_view text, std::size_t afterKey, PDFLexer::Span* following);
    // Whether two names are one once their #xx escapes are decoded.
    static bool SameName(std::string_view a, std::string_view b);
    // The name with its #xx escapes decoded: two names are one when these are equal.
    static std::string NameDecoded(std::string_view name);
    // Just past the dictionary or array that opens at `at` ("<<" or "["), strings taken as text;
    // the text's length when it does not close.
    static std::size_t ContainerEnd(std::string_view text, std::size_t at);
};

}  // namespace quillark
