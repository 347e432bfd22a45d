#include "pdf/PDFDictEdits.h"

#include <utility>

#include "pdf/PDFDictEditor.h"
#include "pdf/PDFLexer.h"

namespace quillark {

namespace {

// The blanks a value ends with: its last token ends before them.
std::size_t TrailingBlanks(std::string_view value) {
    std::size_t n = 0;
    while (n < value.size() && PDFLexer::IsWhitespace(static_cast<unsigned char>(value[value.size() - 1 - n]))) ++n;
    return n;
}

}  // namespace

PDFDictEdits::Buffers& PDFDictEdits::SpareBuffers() {
    thread_local Buffers spare;  // those of the batch the thread finished last
    return spare;
}

void PDFDictEdits::Buffers::Swap(Buffers& other) noexcept {
    entries.swap(other.entries);
    written.swap(other.written);
    edits.swap(other.edits);
    held.swap(other.held);
}

PDFDictEdits::PDFDictEdits(fw::String& dict) : dict_(dict) { b_.Swap(SpareBuffers()); }

PDFDictEdits::~PDFDictEdits() {
    Apply();
    b_.Swap(SpareBuffers());
}

bool PDFDictEdits::Batching() {
    if (state_ == State::Unwalked)
        state_ = PDFDictEntries::PlainEntries(dict_, b_.entries, closing_) ? State::Batching : State::Direct;
    return state_ == State::Batching;
}

bool PDFDictEdits::Locate(std::string_view key, std::size_t& entry) const {
    // A key edited before would be found where that edit left it, which the walk does not know.
    if (!PDFDictEntries::IsPlainKey(key)) return false;
    for (const Edit& edit : b_.edits)
        if (edit.Key(b_.held) == key) return false;
    // Neither the key nor the plain dictionary's keys hold escapes: names compare as bytes.
    entry = kInserted;
    const std::string_view text(dict_);
    for (std::size_t k = 0; k < b_.entries.size(); ++k) {
        const PDFDictEntries::Entry& e = b_.entries[k];
        if (text.substr(e.keyStart, e.keyEnd - e.keyStart) != key) continue;
        // Each edit takes the first of the key's entries then; the walk knows only the first.
        if (entry != kInserted) return false;
        entry = k;
    }
    return true;
}

void PDFDictEdits::Record(std::size_t entry, std::string_view key, std::string_view value, Action action) {
    Edit edit{entry, b_.held.size(), key.size(), 0, value.size(), action};
    b_.held.append(key);
    edit.valueStart = b_.held.size();
    b_.held.append(value);
    b_.edits.push_back(edit);
}

bool PDFDictEdits::Set(std::string_view key, std::string_view value) {
    std::size_t entry = kInserted;
    if (Batching() && PDFDictEntries::IsPlainValue(value) && Locate(key, entry)) {
        // A present key is replaced; an absent one goes before the ">>" a plain dictionary has.
        Record(entry, key, value, Action::Set);
        return true;
    }
    FallBack();
    return PDFDictEditor::SetDictValue(dict_, key, value);
}

bool PDFDictEdits::Delete(std::string_view key) {
    std::size_t entry = kInserted;
    if (Batching() && Locate(key, entry)) {
        if (entry == kInserted) return false;
        Record(entry, key, {}, Action::Delete);
        return true;
    }
    FallBack();
    return PDFDictEditor::DeleteDictKey(dict_, key);
}

void PDFDictEdits::FallBack() {
    if (state_ == State::Direct) return;
    Write();
    state_ = State::Direct;
}

void PDFDictEdits::Apply() {
    Write();
    state_ = State::Unwalked;  // the next round walks the text as it is then
}

void PDFDictEdits::Write() {
    std::vector<Edit>& edits = b_.edits;
    if (edits.empty()) return;
    const std::vector<PDFDictEntries::Entry>& entries = b_.entries;
    const std::string_view held(b_.held);
    // Replacements and deletions in text order, then the new entries in call order: an insertion
    // sort, stable, of a handful of edits (each entry is edited once, new ones sort last).
    for (std::size_t i = 1; i < edits.size(); ++i)
        for (std::size_t j = i; j > 0 && edits[j].entry < edits[j - 1].entry; --j) std::swap(edits[j], edits[j - 1]);

    std::size_t size = dict_.size();
    for (const Edit& edit : edits) {
        if (edit.entry == kInserted) {
            size += edit.keySize + edit.valueSize + 3;
        } else if (edit.action == Action::Delete) {
            size -= entries[edit.entry].valueEnd - entries[edit.entry].keyStart;
        } else {
            size = size - (entries[edit.entry].valueEnd - entries[edit.entry].keyEnd) + edit.valueSize + 2;
        }
    }
    // The blanks are the editor's: " value " after a kept key, " key value " before the ">>".
    // Where each entry goes is noted on the way: the lookups take it as their walk of the result.
    fw::String out;
    out.reserve(size);
    std::vector<PDFDictEntries::Entry>& written = b_.written;
    written.clear();
    std::size_t at = 0;  // dict_[at, ...) is still to be copied, to out.size() onwards
    auto addValue = [&](std::string_view value, std::size_t keyStart, std::size_t keyEnd) {
        out.push_back(' ');
        out.append(value);
        out.push_back(' ');
        written.push_back({keyStart, keyEnd, out.size() - 1 - TrailingBlanks(value)});
    };
    std::size_t e = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const PDFDictEntries::Entry& entry = entries[k];
        if (e == edits.size() || edits[e].entry != k) {
            const std::size_t shift = out.size() - at;  // as copied, dict_[at] lands at out.size()
            written.push_back({entry.keyStart + shift, entry.keyEnd + shift, entry.valueEnd + shift});
            continue;
        }
        const Edit& edit = edits[e++];
        if (edit.action == Action::Delete) {
            out.append(dict_, at, entry.keyStart - at);
        } else {
            out.append(dict_, at, entry.keyEnd - at);
            addValue(edit.Value(held), out.size() - (entry.keyEnd - entry.keyStart), out.size());
        }
        at = entry.valueEnd;
    }
    out.append(dict_, at, closing_ - at);
    at = closing_;
    for (; e < edits.size(); ++e) {
        out.push_back(' ');
        const std::size_t keyStart = out.size();
        out.append(edits[e].Key(held));
        addValue(edits[e].Value(held), keyStart, out.size());
    }
    const std::size_t closing = out.size();
    out.append(dict_, at, fw::String::npos);
    PDFDictEntries::EditedPlain(out, written, closing);
    dict_ = std::move(out);
    edits.clear();
    b_.held.clear();
}

}  // namespace quillark
