#include "pdf/PDFDictEditor.h"

#include <initializer_list>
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

// The entries after `first` that bear its key: a dictionary may hold a key more than once, and
// readers differ in which one they take (the first, the last), so an edit leaves only one.
std::vector<PDFDictEntries::Entry> LaterOfTheKey(std::string_view dict, std::string_view key,
                                                 const PDFDictEntries::Entry& first) {
    std::vector<PDFDictEntries::Entry> later;
    for (PDFDictEntries::Entry at = first;;) {
        at = PDFDictEntries::FindNext(dict, key, at).entry;
        if (!at.Found()) return later;
        later.push_back(at);
    }
}

// Removes the entries from `dict` (in text order, each after `from`), then tells the lookups,
// whose walk goes on from `from`, the start of the edited entry.
void DropEntries(fw::String& dict, std::size_t from, const std::vector<PDFDictEntries::Entry>& entries) {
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
        const std::vector<PDFDictEntries::Entry> later = LaterOfTheKey(dict, key, found.entry);
        // The later ones go first: the first entry's place stays where the lookup found it.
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
    const PDFDictEntries::Entry found = PDFDictEntries::Find(dict, key).entry;
    if (!found.Found()) return false;
    std::vector<PDFDictEntries::Entry> entries = LaterOfTheKey(dict, key, found);
    entries.insert(entries.begin(), found);
    DropEntries(dict, found.keyStart, entries);
    return true;
}

}  // namespace quillark
