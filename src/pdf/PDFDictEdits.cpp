#include "pdf/PDFDictEdits.h"

#include <cassert>
#include <cstring>
#include <memory>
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

std::unique_ptr<PDFDictEdits::Buffers>& PDFDictEdits::SpareBuffers() {
    thread_local std::unique_ptr<Buffers> spare;  // those of the batch the thread finished last
    return spare;
}

std::unique_ptr<PDFDictEdits::Buffers> PDFDictEdits::TakeBuffers() {
    // A batch made while another is open (on another fiber of the thread) gets buffers of its own.
    std::unique_ptr<Buffers> buffers = std::move(SpareBuffers());
    return buffers ? std::move(buffers) : std::make_unique<Buffers>();
}

PDFDictEdits::PDFDictEdits(fw::String& dict, Afterwards afterwards)
    : dict_(dict), afterwards_(afterwards), buffers_(TakeBuffers()), b_(*buffers_) {}

PDFDictEdits::~PDFDictEdits() {
    Apply();
    std::unique_ptr<Buffers>& spare = SpareBuffers();
    if (!spare) spare = std::move(buffers_);
}

bool PDFDictEdits::Batching() {
    if (state_ == State::Unwalked)
        state_ = PDFDictEntries::PlainEntries(dict_, b_.entries, closing_) ? State::Batching : State::Direct;
    return state_ == State::Batching;
}

bool PDFDictEdits::Locate(std::string_view key, std::size_t& entry) const {
    // A key edited before would be found where that edit left it, which the walk does not know.
    const char* const held = b_.held.data();
    for (const Edit& edit : b_.edits)
        if (edit.keySize == key.size() && std::memcmp(held + edit.keyStart, key.data(), key.size()) == 0) return false;
    // The plain dictionary's keys hold no escapes: a key that is one of them is plain itself, and
    // names compare as bytes, the length and the letter after the "/" first.
    entry = kInserted;
    const char* const text = dict_.data();
    for (std::size_t k = 0; k < b_.entries.size(); ++k) {
        const PDFDictEntries::Entry& e = b_.entries[k];
        if (e.keyEnd - e.keyStart != key.size() || (key.size() > 1 && text[e.keyStart + 1] != key[1]) ||
            std::memcmp(text + e.keyStart, key.data(), key.size()) != 0)
            continue;
        // A key given more than once is left to the editor, which removes the earlier entries.
        if (entry != kInserted) return false;
        entry = k;
    }
    return entry != kInserted || PDFDictEntries::IsPlainKey(key);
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

    const std::size_t textSize = dict_.size();
    std::size_t size = textSize;
    std::size_t writtenCount = entries.size();
    for (const Edit& edit : edits) {
        if (edit.entry == kInserted) {
            size += edit.keySize + edit.valueSize + 3;
            ++writtenCount;
        } else if (edit.action == Action::Delete) {
            size -= entries[edit.entry].valueEnd - entries[edit.entry].keyStart;
            --writtenCount;
        } else {
            size = size - (entries[edit.entry].valueEnd - entries[edit.entry].keyEnd) + edit.valueSize + 2;
        }
    }
    // The blanks are the editor's: " value " after a kept key, " key value " before the ">>".
    // Where each entry goes is noted on the way: the lookups take it as their walk of the result.
    // The text is built at its exact size in the thread's spare buffer, which then takes the old
    // text's: a batch a page allocates nothing once the buffers have grown.
    fw::String& out = b_.text;
    out.resize(size);
    const char* const from = dict_.data();
    char* const base = out.data();
    char* w = base;
    auto put = [&w](const char* bytes, std::size_t count) {
        if (count == 0) return;  // an empty view may have no bytes to point at
        std::memcpy(w, bytes, count);
        w += count;
    };
    std::vector<PDFDictEntries::Entry>& written = b_.written;
    written.resize(writtenCount);
    PDFDictEntries::Entry* placed = written.data();
    std::size_t at = 0;  // dict_[at, ...) is still to be copied, to w onwards
    auto putValue = [&](std::string_view value, std::size_t keyStart, std::size_t keyEnd) {
        *w++ = ' ';
        put(value.data(), value.size());
        *w++ = ' ';
        *placed++ = {keyStart, keyEnd, static_cast<std::size_t>(w - base) - 1 - TrailingBlanks(value)};
    };
    // Counts and arrays in locals: the bytes written through `w` could alias the vectors as far as
    // the compiler knows, which would have it read them again at every step.
    const std::size_t entryCount = entries.size(), editCount = edits.size();
    const PDFDictEntries::Entry* const walkedEntries = entries.data();
    const Edit* const sortedEdits = edits.data();
    std::size_t e = 0;
    for (std::size_t k = 0; k < entryCount; ++k) {
        const PDFDictEntries::Entry& entry = walkedEntries[k];
        if (e == editCount || sortedEdits[e].entry != k) {
            const std::size_t shift = static_cast<std::size_t>(w - base) - at;  // as copied, dict_[at] lands at w
            *placed++ = {entry.keyStart + shift, entry.keyEnd + shift, entry.valueEnd + shift};
            continue;
        }
        const Edit& edit = sortedEdits[e++];
        if (edit.action == Action::Delete) {
            put(from + at, entry.keyStart - at);
        } else {
            put(from + at, entry.keyEnd - at);
            const std::size_t keyEnd = static_cast<std::size_t>(w - base);
            putValue(edit.Value(held), keyEnd - (entry.keyEnd - entry.keyStart), keyEnd);
        }
        at = entry.valueEnd;
    }
    put(from + at, closing_ - at);
    at = closing_;
    for (; e < editCount; ++e) {
        *w++ = ' ';
        const std::size_t keyStart = static_cast<std::size_t>(w - base);
        const std::string_view key = sortedEdits[e].Key(held);
        put(key.data(), key.size());
        putValue(sortedEdits[e].Value(held), keyStart, keyStart + key.size());
    }
    const std::size_t closing = static_cast<std::size_t>(w - base);
    put(from + at, textSize - at);
    assert(w == base + size && placed == written.data() + written.size());
    if (afterwards_ == Afterwards::Read) PDFDictEntries::EditedPlain(out, written, closing);
    dict_.swap(out);
    edits.clear();
    b_.held.clear();
}

}  // namespace quillark
