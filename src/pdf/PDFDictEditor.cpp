#include "pdf/PDFDictEditor.h"

#include <initializer_list>
#include <span>
#include <vector>

#include "pdf/PDFDictEntries.h"

namespace quillark {

namespace {

// Appends dict[0, upTo) to `out` without the entries (in text order, all within it).
void AppendWithout(fw::String& out, const fw::String& dict, std::span<const PDFDictEntries::Entry> entries,
                   std::size_t upTo) {
    std::size_t at = 0;
    for (const PDFDictEntries::Entry& entry : entries) {
        out.append(dict, at, entry.keyStart - at);
        at = entry.valueEnd;
    }
    out.append(dict, at, upTo - at);
}

// Replaces dict[from, to) with the tokens, each between blanks (" a b "), and removes the entries
// `earlier` (in text order, all before `entry`). `entry` is where the edited entry begins (its key,
// or the closing ">>" for a new one).
void SpliceTokens(fw::String& dict, std::span<const PDFDictEntries::Entry> earlier, std::size_t entry,
                  std::size_t from, std::size_t to, std::initializer_list<std::string_view> tokens) {
    std::size_t added = 1;
    for (const std::string_view token : tokens) added += token.size() + 1;
    fw::String out;
    out.reserve(dict.size() + added);
    AppendWithout(out, dict, earlier, from);
    out.push_back(' ');
    for (const std::string_view token : tokens) {
        out.append(token);
        out.push_back(' ');
    }
    out.append(dict, to, fw::String::npos);
    PDFDictEntries::Edited(dict, out, earlier.empty() ? entry : earlier.front().keyStart);
    dict = std::move(out);
}

// Removes the entries (in text order) and tells the lookups, whose walk goes on from the first.
void DropEntries(fw::String& dict, std::span<const PDFDictEntries::Entry> entries) {
    fw::String out;
    out.reserve(dict.size());
    AppendWithout(out, dict, entries, dict.size());
    PDFDictEntries::Edited(dict, out, entries.front().keyStart);
    dict = std::move(out);
}

}  // namespace

bool PDFDictEditor::SetDictValue(fw::String& dict, std::string_view key, std::string_view value) {
    // The key's entries: the last is the one readers take, and takes the value; the earlier ones go,
    // so that the key is held once.
    std::vector<PDFDictEntries::Entry> all;
    PDFDictEntries::FindAll(dict, key, all);
    if (!all.empty()) {
        const PDFDictEntries::Entry last = all.back();
        SpliceTokens(dict, std::span(all).first(all.size() - 1), last.keyStart, last.keyEnd, last.valueEnd, {value});
        return true;
    }
    const std::size_t close = PDFDictEntries::Closing(dict);
    if (close == std::string_view::npos) return false;
    SpliceTokens(dict, {}, close, close, close, {key, value});
    return true;
}

bool PDFDictEditor::UpdateDictKeyValue(fw::String& dict, std::string_view oldKey, std::string_view newKey,
                                       std::string_view value) {
    // The entry readers take is renamed; an earlier one left would then be read as the old key's.
    std::vector<PDFDictEntries::Entry> all;
    PDFDictEntries::FindAll(dict, oldKey, all);
    if (all.empty()) return false;
    const PDFDictEntries::Entry last = all.back();
    SpliceTokens(dict, std::span(all).first(all.size() - 1), last.keyStart, last.keyStart, last.valueEnd,
                 {newKey, value});
    return true;
}

bool PDFDictEditor::DeleteDictKey(fw::String& dict, std::string_view key) {
    // Every entry of the key: one left behind would be read as the key's value.
    std::vector<PDFDictEntries::Entry> all;
    PDFDictEntries::FindAll(dict, key, all);
    if (all.empty()) return false;
    DropEntries(dict, all);
    return true;
}

}  // namespace quillark
