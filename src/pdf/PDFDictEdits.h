// A batch of edits to one dictionary text, written in one pass: the text and the answers are those
// that the same PDFDictEditor::SetDictValue / DeleteDictKey calls, made one after another, would
// give. The entries are walked once; each call is only recorded, its answer known at once. Where
// the calls one after another could read the edited text differently from the text as first
// walked (a dictionary that is not plain, a value of several tokens, a key edited twice, a key
// repeated in the text), the batch writes what it holds and makes the remaining calls one by one.
// The text must not be changed elsewhere while edits are pending.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/text/Text.h"
#include "pdf/PDFDictEntries.h"

namespace quillark {

class PDFDictEdits {
public:
    // Whether lookups will read the edited text: the batch then hands them its walk of the result.
    // Either way they answer the same; without it, one that does walks the text again.
    enum class Afterwards { Read, NotRead };
    // The text edited; must outlive the batch.
    explicit PDFDictEdits(fw::String& dict, Afterwards afterwards = Afterwards::Read);
    ~PDFDictEdits();                          // applies what is still pending
    PDFDictEdits(const PDFDictEdits&) = delete;
    PDFDictEdits& operator=(const PDFDictEdits&) = delete;

    bool Set(std::string_view key, std::string_view value);  // as PDFDictEditor::SetDictValue answers
    bool Delete(std::string_view key);                       // as PDFDictEditor::DeleteDictKey answers
    // Writes the recorded edits into the text; the batch may be used again after.
    void Apply();

private:
    static constexpr std::size_t kInserted = PDFDictEntries::npos;
    enum class Action : bool { Set, Delete };

    struct Edit {
        std::size_t entry;  // the index of the entry replaced or deleted; kInserted for a new one
        // The key and the value, as [start, start + size) of held_.
        std::size_t keyStart, keySize, valueStart, valueSize;
        Action action;
        std::string_view Key(std::string_view held) const { return held.substr(keyStart, keySize); }
        std::string_view Value(std::string_view held) const { return held.substr(valueStart, valueSize); }
    };

    // Whether the calls can be recorded: walks the text at the first call of a round.
    bool Batching();
    // The entry named `key` among the walked ones; false when the batch cannot answer for it
    // (a key not plain, edited before in this batch, or named by several entries).
    bool Locate(std::string_view key, std::size_t& entry) const;
    void Record(std::size_t entry, std::string_view key, std::string_view value, Action action);
    // Writes the recorded edits into the text in one pass.
    void Write();
    // Writes what is recorded and makes the rest of this round's calls one by one.
    void FallBack();

    fw::String& dict_;
    Afterwards afterwards_;
    enum class State { Unwalked, Batching, Direct } state_ = State::Unwalked;
    // The buffers are the thread's spare ones, taken for the batch and given back at its end: a
    // job makes a batch or two for every page.
    struct Buffers {
        std::vector<PDFDictEntries::Entry> entries;  // the walked entries, in text order
        std::vector<PDFDictEntries::Entry> written;  // where they are once written
        std::vector<Edit> edits;
        fw::String held;  // the keys and values of the edits, one after another
        fw::String text;  // where the edited text is built; then the text's old buffer
    };
    static std::unique_ptr<Buffers>& SpareBuffers();
    static std::unique_ptr<Buffers> TakeBuffers();
    std::unique_ptr<Buffers> buffers_;
    Buffers& b_;
    std::size_t closing_ = PDFDictEntries::npos;
};

}  // namespace quillark
