#include "pdf/PDFObjectStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "framework/files/TemporaryFile.h"

namespace quillark {

namespace {

// Packing copies every kept text: worth it only once the unused room is large in itself.
constexpr std::size_t kPackAbove = 4 << 20;
// Spilled texts are written in pieces of this size at least (a page's text is a few hundred bytes).
constexpr std::size_t kSpillWrite = 256 * 1024;
// Spilled texts are read back a window at a time: small for one text, growing while the reads
// follow the file.
constexpr std::size_t kFirstReadAhead = 16 * 1024;
constexpr std::size_t kMaxReadAhead = 1 << 20;

struct TestSettings {
    std::size_t budget = 0;
    std::string folder;
};

TestSettings& Settings() {
    static TestSettings settings;
    return settings;
}

}  // namespace

PDFObjectStore::PDFObjectStore()
    : budget_(Settings().budget != 0 ? Settings().budget : kMemoryBudget), spillFolder_(Settings().folder) {}

PDFObjectStore::~PDFObjectStore() = default;

void PDFObjectStore::SetMemoryBudgetForTests(std::size_t bytes) { Settings().budget = bytes; }

void PDFObjectStore::SetSpillFolderForTests(std::string folder) { Settings().folder = std::move(folder); }

std::optional<PDFObjectStore::Slot> PDFObjectStore::Allocate(std::size_t length, Budget budget) {
    Slot slot;
    slot.length = static_cast<std::uint32_t>(length);
    slot.capacity = static_cast<std::uint32_t>(length);
    if (length > kLargeText) {
        if (budget == Budget::Kept && memory_ + length > budget_) return std::nullopt;
        Block block{std::unique_ptr<char[]>(new char[length]), length, length};
        blocks_.push_back(std::move(block));
        memory_ += length;
        slot.place = static_cast<std::uint64_t>(blocks_.size() - 1) << 32;
        return slot;
    }
    if (open_ >= blocks_.size() || blocks_[open_].size - blocks_[open_].used < length) {
        // Small at first, as most documents edit a few objects; then each twice the last.
        const std::size_t last = open_ < blocks_.size() ? blocks_[open_].size : 0;
        const std::size_t size = std::max(length, std::clamp<std::size_t>(2 * last, kFirstBlockSize, kBlockSize));
        if (budget == Budget::Kept && memory_ + size > budget_) return std::nullopt;
        blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
        memory_ += size;
        open_ = blocks_.size() - 1;
    }
    Block& block = blocks_[open_];
    slot.place = (static_cast<std::uint64_t>(open_) << 32) | block.used;
    block.used += length;
    return slot;
}

std::optional<PDFObjectStore::Slot> PDFObjectStore::Spill(std::size_t length,
                                                          std::initializer_list<std::string_view> pieces) {
    if (spillFailed_) return std::nullopt;
    if (!spill_) {
        spill_ = spillFolder_.empty() ? fw::TemporaryFile::Create() : fw::TemporaryFile::Create(spillFolder_);
        if (!spill_) return std::nullopt;
    }
    Slot slot;
    slot.length = static_cast<std::uint32_t>(length);
    slot.capacity = static_cast<std::uint32_t>(length);
    if (length >= kSpillWrite) {
        // Written straight from the pieces rather than copied into the buffer first.
        if (!FlushSpill()) return std::nullopt;
        slot.place = kSpilled | static_cast<std::uint64_t>(flushed_);
        for (const std::string_view piece : pieces) {
            if (!spill_->WriteAt(flushed_, piece.data(), piece.size())) {
                spillFailed_ = true;
                return std::nullopt;
            }
            flushed_ += static_cast<std::int64_t>(piece.size());
        }
        return slot;
    }
    if (spillUsed_ + length > kSpillWrite && !FlushSpill()) return std::nullopt;
    if (!spillBuffer_) spillBuffer_.reset(new char[kSpillWrite]);
    slot.place = kSpilled | static_cast<std::uint64_t>(flushed_ + static_cast<std::int64_t>(spillUsed_));
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) std::memcpy(spillBuffer_.get() + spillUsed_, piece.data(), piece.size());
        spillUsed_ += piece.size();
    }
    return slot;
}

bool PDFObjectStore::FlushSpill() {
    if (spillUsed_ == 0) return !spillFailed_;
    if (spillFailed_ || !spill_->WriteAt(flushed_, spillBuffer_.get(), spillUsed_)) {
        // Texts stored earlier were in the buffer: they are lost, and reading them says so.
        spillFailed_ = true;
        return false;
    }
    flushed_ += static_cast<std::int64_t>(spillUsed_);
    spillUsed_ = 0;
    return true;
}

void PDFObjectStore::Release(const Slot& slot) {
    // A spilled text's room in the file stays unused: disk, not memory.
    if ((slot.place & kSpilled) != 0) return;
    live_ -= slot.length;
    Block& block = blocks_[slot.place >> 32];
    if (slot.capacity > kLargeText && block.size == slot.capacity) {
        // A block of its own: given back now.
        memory_ -= block.size;
        block = Block{};
    } else {
        unused_ += slot.capacity;
    }
}

bool PDFObjectStore::Overlaps(std::initializer_list<std::string_view> pieces, const char* begin,
                              std::size_t size) const {
    if (begin == nullptr || size == 0) return false;
    for (const std::string_view piece : pieces) {
        if (!piece.empty() && piece.data() < begin + size && begin < piece.data() + piece.size()) return true;
    }
    return false;
}

bool PDFObjectStore::Put(int n, std::initializer_list<std::string_view> pieces) {
    if (n < 1) return false;
    std::size_t length = 0;
    for (const std::string_view piece : pieces) length += piece.size();
    if (length > std::numeric_limits<std::uint32_t>::max()) return false;
    std::uint32_t& entry = Entry(n);
    // Pieces taken from the text being replaced, or from the spill buffer (a spilled text not
    // yet written), are joined apart first: writing over the old text, giving its block back or
    // growing the buffer would change them before they are copied.
    bool aliased = Overlaps(pieces, spillBuffer_.get(), spillUsed_);
    if (entry != 0 && !aliased) {
        const Slot& old = slots_[entry - 1];
        aliased = (old.place & kSpilled) == 0 && Overlaps(pieces, MemoryText(old), old.capacity);
    }
    if (aliased) {
        std::string joined;
        joined.reserve(length);
        for (const std::string_view part : pieces) joined.append(part);
        return Put(n, {joined});
    }
    auto copyPieces = [&pieces](char* out) {
        for (const std::string_view piece : pieces) {
            if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
            out += piece.size();
        }
    };
    if (entry != 0) {
        Slot& slot = slots_[entry - 1];
        if ((slot.place & kSpilled) == 0 && length <= slot.capacity &&
            (slot.capacity <= kLargeText || length > kLargeText)) {
            // Written over the old text: a text edited again and again takes no more room.
            live_ -= slot.length;
            slot.length = static_cast<std::uint32_t>(length);
            live_ += length;
            copyPieces(MemoryText(slot));
            if (unused_ > kPackAbove && unused_ > live_) Pack();
            return true;
        }
    }
    std::optional<Slot> placed = Allocate(length, Budget::Kept);
    if (placed) {
        copyPieces(MemoryText(*placed));
        live_ += length;
    } else {
        placed = Spill(length, pieces);
        if (!placed) return false;
    }
    Place(entry, *placed);
    return true;
}

void PDFObjectStore::Place(std::uint32_t& entry, const Slot& placed) {
    if (entry != 0) {
        Release(slots_[entry - 1]);
        slots_[entry - 1] = placed;
    } else {
        // Grown by a quarter, not doubled: sixteen bytes for each edited page.
        if (slots_.size() == slots_.capacity()) slots_.reserve(slots_.size() + slots_.size() / 4 + 64);
        slots_.push_back(placed);
        entry = static_cast<std::uint32_t>(slots_.size());
        ++stored_;
    }
    if (unused_ > kPackAbove && unused_ > live_) Pack();
}

std::optional<PDFObjectStore::Adopted> PDFObjectStore::Adopt(std::unique_ptr<char[]>& bytes, std::size_t capacity,
                                                             std::size_t used) {
    if (used > capacity || capacity > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    if (memory_ + capacity <= budget_) {
        // A block of its own, full: small texts are never added to it.
        blocks_.push_back({std::move(bytes), capacity, capacity});
        memory_ += capacity;
        return Adopted{static_cast<std::uint64_t>(blocks_.size() - 1) << 32, used};
    }
    if (spillFailed_) return std::nullopt;
    if (!spill_) {
        spill_ = spillFolder_.empty() ? fw::TemporaryFile::Create() : fw::TemporaryFile::Create(spillFolder_);
        if (!spill_) return std::nullopt;
    }
    if (!FlushSpill()) return std::nullopt;
    // A failed write leaves the texts spilled before as they were: only these are refused, and
    // the next spill writes over what this one left.
    if (used > 0 && !spill_->WriteAt(flushed_, bytes.get(), used)) return std::nullopt;
    const Adopted adopted{kSpilled | static_cast<std::uint64_t>(flushed_), used};
    flushed_ += static_cast<std::int64_t>(used);
    return adopted;
}

bool PDFObjectStore::PutAdopted(int n, const Adopted& texts, std::size_t offset, std::size_t length) {
    if (n < 1 || offset > texts.size || length > texts.size - offset) return false;
    Slot placed;
    placed.place = texts.place + offset;
    placed.length = static_cast<std::uint32_t>(length);
    placed.capacity = static_cast<std::uint32_t>(length);
    if ((placed.place & kSpilled) == 0) live_ += length;
    Place(Entry(n), placed);
    return true;
}

std::uint32_t& PDFObjectStore::Entry(int n) {
    const auto number = static_cast<std::size_t>(n);
    if (number < index_.size() && (index_[number] != 0 || sparse_.empty())) return index_[number];
    if (const auto it = sparse_.find(n); it != sparse_.end()) return it->second;
    if (number >= index_.size()) {
        if (number >= kDenseNumbers && number / 4 > slots_.size()) return sparse_[n];
        // An eighth more rather than half: the table of a document whose every page is edited
        // reaches the page numbers in one go, and objects added later take it one further.
        index_.resize(std::max(number + 1, index_.size() + index_.size() / 8), 0);
    }
    return index_[number];
}

std::uint32_t PDFObjectStore::EntryOf(int n) const {
    const auto number = static_cast<std::size_t>(n);
    if (number < index_.size() && index_[number] != 0) return index_[number];
    const auto it = sparse_.find(n);
    return it == sparse_.end() ? 0 : it->second;
}

std::optional<std::string_view> PDFObjectStore::Find(int n) const {
    if (n < 1) return std::nullopt;
    const std::uint32_t entry = EntryOf(n);
    if (entry == 0) return std::nullopt;
    const Slot& slot = slots_[entry - 1];
    if (slot.length == 0) return std::string_view();
    if ((slot.place & kSpilled) != 0) return SpilledText(slot);
    return std::string_view(MemoryText(slot), slot.length);
}

std::string_view PDFObjectStore::SpilledText(const Slot& slot) const {
    const auto at = static_cast<std::int64_t>(slot.place & ~kSpilled);
    const std::size_t length = slot.length;
    if (spillFailed_) {
        readFailed_ = true;
        return {};
    }
    // A text in the buffer is wholly there, one in the file wholly in the file.
    if (at >= flushed_) return std::string_view(spillBuffer_.get() + (at - flushed_), length);
    const auto end = at + static_cast<std::int64_t>(length);
    if (at >= windowStart_ && end <= windowStart_ + static_cast<std::int64_t>(windowSize_)) {
        lastReadEnd_ = end;
        return std::string_view(window_.get() + (at - windowStart_), length);
    }
    readAhead_ = at == lastReadEnd_ ? std::clamp(2 * readAhead_, kFirstReadAhead, kMaxReadAhead) : kFirstReadAhead;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(std::max(length, readAhead_)),
                                                        flushed_ - at));
    if (windowCapacity_ < want || (windowCapacity_ > kMaxReadAhead && want <= kMaxReadAhead)) {
        windowCapacity_ = std::max(want, kMaxReadAhead);
        window_.reset(new char[windowCapacity_]);
    }
    windowSize_ = 0;
    const std::int64_t got = spill_->ReadAt(at, window_.get(), want);
    if (got < static_cast<std::int64_t>(length)) {
        readFailed_ = true;
        return {};
    }
    windowStart_ = at;
    windowSize_ = static_cast<std::size_t>(got);
    lastReadEnd_ = end;
    return std::string_view(window_.get(), length);
}

void PDFObjectStore::Pack() {
    std::vector<Block> old = std::move(blocks_);
    blocks_.clear();
    open_ = kNoBlock;
    unused_ = 0;
    memory_ = 0;
    for (Slot& slot : slots_) {
        if ((slot.place & kSpilled) != 0) continue;
        const char* from = old[slot.place >> 32].bytes.get() + (slot.place & 0xFFFFFFFFu);
        const std::size_t length = slot.length;
        // The packed texts take less room than before: the budget is not asked again.
        slot = *Allocate(length, Budget::Ignored);
        if (length != 0) std::memcpy(MemoryText(slot), from, length);
    }
}

void PDFObjectStore::Clear() {
    index_.clear();
    sparse_.clear();
    slots_.clear();
    blocks_.clear();
    open_ = kNoBlock;
    stored_ = live_ = unused_ = memory_ = 0;
    spill_.reset();
    flushed_ = 0;
    spillBuffer_.reset();
    spillUsed_ = 0;
    spillFailed_ = false;
    window_.reset();
    windowCapacity_ = windowSize_ = readAhead_ = 0;
    windowStart_ = 0;
    lastReadEnd_ = -1;
    readFailed_ = false;
}

}  // namespace quillark
