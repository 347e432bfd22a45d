#include "pdf/PDFDictEditor.h"

#include <algorithm>
#include <initializer_list>

#include "framework/runtime/Yield.h"
#include "pdf/PDFLexer.h"

namespace quillark {

namespace {

// Replaces dict[from, to) with the tokens, each between blanks: " a b ".
void SpliceTokens(fw::String& dict, std::size_t from, std::size_t to,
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
    dict = std::move(out);
}

}  // namespace

std::size_t PDFDictEditor::ValueEnd(std::string_view dict, std::size_t afterKey) {
    PDFLexer::Span first = PDFLexer::Scan(dict, afterKey);
    // A key with no value before the dictionary's end: keep the ">>" rather than take it as the value.
    if (first.kind == PDFLexer::Kind::Closer && first.Raw(dict) == ">>") return std::min(afterKey, dict.size());
    std::size_t end = first.next;
    for (;;) {
        const PDFLexer::Span t = PDFLexer::Scan(dict, end);
        if (t.kind == PDFLexer::Kind::End || t.kind == PDFLexer::Kind::Comment) break;
        const std::string_view raw = t.Raw(dict);
        if (raw.empty() || raw.front() == '/' || raw.substr(0, 2) == ">>") break;
        end = t.next;
        fw::Yield();
    }
    // A comment that runs to the end of the text leaves the lexer's position one past it.
    return std::min(end, dict.size());
}

std::size_t PDFDictEditor::ClosingOfFirstDictionary(std::string_view dict) {
    const std::size_t open = dict.find("<<");
    if (open == std::string_view::npos) return open;
    // Brackets inside literal and hex strings are text, not structure: they are stepped over.
    int depth = 0;
    std::size_t i = open + 2;
    while (i < dict.size()) {
        const char c = dict[i];
        if (c == '(') {
            const PDFLexer::Span s = PDFLexer::Scan(dict, i);
            i = s.next;
        } else if (c == '<') {
            if (i + 1 < dict.size() && dict[i + 1] == '<') {
                ++depth;
                i += 2;
            } else {
                const PDFLexer::Span s = PDFLexer::Scan(dict, i);  // a hex string
                i = s.next > i ? s.next : i + 1;
            }
        } else if (c == '>' && i + 1 < dict.size() && dict[i + 1] == '>') {
            if (depth == 0) return i;
            --depth;
            i += 2;
        } else {
            ++i;
        }
        if ((i & 0xFFF) == 0) fw::Yield();
    }
    return std::string_view::npos;
}

bool PDFDictEditor::SetDictValue(fw::String& dict, std::string_view key, std::string_view value) {
    const std::size_t at = PDFLexer::FindWholeToken(dict, key, 0);
    if (at != std::string_view::npos) {
        const std::size_t afterKey = at + key.size();
        SpliceTokens(dict, afterKey, ValueEnd(dict, afterKey), {value});
        return true;
    }
    const std::size_t close = ClosingOfFirstDictionary(dict);
    if (close == std::string_view::npos) return false;
    SpliceTokens(dict, close, close, {key, value});
    return true;
}

bool PDFDictEditor::UpdateDictKeyValue(fw::String& dict, std::string_view oldKey, std::string_view newKey,
                                       std::string_view value) {
    const std::size_t at = PDFLexer::FindWholeToken(dict, oldKey, 0);
    if (at == std::string_view::npos) return false;
    SpliceTokens(dict, at, ValueEnd(dict, at + oldKey.size()), {newKey, value});
    return true;
}

bool PDFDictEditor::DeleteDictKey(fw::String& dict, std::string_view key) {
    const std::size_t at = PDFLexer::FindWholeToken(dict, key, 0);
    if (at == std::string_view::npos) return false;
    const std::size_t end = ValueEnd(dict, at + key.size());
    dict.erase(at, end - at);
    return true;
}

}  // namespace quillark
