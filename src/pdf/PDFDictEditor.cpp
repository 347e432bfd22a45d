#include "pdf/PDFDictEditor.h"

#include <initializer_list>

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

}  // namespace

bool PDFDictEditor::SetDictValue(fw::String& dict, std::string_view key, std::string_view value) {
    const PDFDictEntries::Lookup found = PDFDictEntries::Find(dict, key);
    if (found.entry.Found()) {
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
    fw::String out = dict;
    out.erase(found.keyStart, found.valueEnd - found.keyStart);
    PDFDictEntries::Edited(dict, out, found.keyStart);
    dict = std::move(out);
    return true;
}

}  // namespace quillark
