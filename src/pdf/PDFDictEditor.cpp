#include "pdf/PDFDictEditor.h"

#include <initializer_list>
#include <span>
#include <vector>

#include "pdf/PDFDictEntries.h"

namespace quillark {

namespace {

// Replaces dict[from, to) with the tokens, each between blanks: " a b ". `entry` is where the
// edited entry begins (its key, or the closing ">>" for a new one).
void SpliceTokens(fw::String& dict, std::size_t entry, std::size_t from, std::size_t to,
                  std::initializer_list<std::string_view> tokens) {
    std::size_t added = 1;
    for (const std::string_view token : tokens) added += token.size() + 1;
    fw::String out;
    out.reserve(dict.size() + added);
    out.append(dict, 0, from);
    out.push_back(' ');
    for (const std::string_view token : tokens) {
        out.append(token);
        out.push_back(' ');
    }
    out.append(dict, to, fw::String::npos);
    PDFDictEntries::Edited(dict, out, entry);
    dict = std::move(out);
}

// Removes the entries (in text order, none before `from`, the start of the edited entry) and
// tells the lookups, whose walk goes on from `from`.
void DropEntries(fw::String& dict, std::size_t from, std::span<const PDFDictEntries::Entry> entries) {
    fw::String out;
    out.reserve(dict.size());
    std::size_t at = 0;
    for (const PDFDictEntries::Entry& entry : entries) {
        out.append(dict, at, entry.keyStart - at);
        at = entry.valueEnd;
    }
    out.append(dict, at, fw::String::npos);
    PDFDictEntries::Edited(dict, out, from);
    dict = std::move(out);
}

}  // namespace

bool PDFDictEditor::SetDictValue(fw::String& dict, std::string_view key, std::string_view value) {
    const PDFDictEntries::Lookup found = PDFDictEntries::Find(dict, key);
    if (found.entry.Found()) {
        // A key held more than once is held once: readers differ in which entry they take. The
        // later ones go first, so that the first stays where the lookup found it.
        std::vector<PDFDictEntries::Entry> later;
        PDFDictEntries::FindAll(dict, key, later);
        std::erase_if(later, [&](const PDFDictEntries::Entry& entry) { return entry.keyStart <= found.entry.keyStart; });
        if (!later.empty()) DropEntries(dict, found.entry.keyStart, later);
        SpliceTokens(dict, found.entry.keyStart, found.entry.keyEnd, found.entry.valueEnd, {value});
        return true;
    }
    const std::size_t close = found.closing;
    if (close == std::string_view::npos) return false;
    SpliceTokens(dict, close, close, close, {key, value});
    return true;
}

bool PDFDictEditor::UpdateDictKeyValue(fw::String& dict, std::string_view oldKey, std::string_view newKey,
                                       std::string_view value) {
    const PDFDictEntries::Entry found = PDFDictEntries::Find(dict, oldKey).entry;
    if (!found.Found()) return false;
    SpliceTokens(dict, found.keyStart, found.keyStart, found.valueEnd, {newKey, value});
    return true;
}

bool PDFDictEditor::DeleteDictKey(fw::String& dict, std::string_view key) {
    // Every entry of the key: one left behind would be read as the key's value.
    std::vector<PDFDictEntries::Entry> all;
    PDFDictEntries::FindAll(dict, key, all);
    if (all.empty()) return false;
    DropEntries(dict, all.front().keyStart, all);
    return true;
}

}  // namespace quillark
