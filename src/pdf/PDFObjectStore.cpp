#include "pdf/PDFObjectStore.h"

#include <algorithm>
#include <cstring>

namespace quillark {

namespace {

// Packing copies every kept text: worth it only once the unused room is large in itself.
constexpr std::size_t kPackAbove = 4 << 20;

}  // namespace

PDFObjectStore::Slot PDFObjectStore::Allocate(std::size_t length) {
    Slot slot;
    slot.length = length;
    slot.capacity = length;
    if (length > kLargeText) {
        Block block{std::unique_ptr<char[]>(new char[std::max<std::size_t>(length, 1)]), length, length};
        blocks_.push_back(std::move(block));
        slot.block = static_cast<std::uint32_t>(blocks_.size() - 1);
        return slot;
    }
    if (open_ >= blocks_.size() || blocks_[open_].size - blocks_[open_].used < length) {
        // Small at first, as most documents edit a few objects; then each twice the last.
        const std::size_t last = open_ < blocks_.size() ? blocks_[open_].size : 0;
        const std::size_t size = std::max(length, std::clamp<std::size_t>(2 * last, kFirstBlockSize, kBlockSize));
        blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
        open_ = blocks_.size() - 1;
    }
    Block& block = blocks_[open_];
    slot.block = static_cast<std::uint32_t>(open_);
    slot.offset = static_cast<std::uint32_t>(block.used);
    block.used += length;
    return slot;
}

void PDFObjectStore::Release(const Slot& slot) {
    live_ -= slot.length;
    Block& block = blocks_[slot.block];
    if (slot.capacity > kLargeText && block.size == slot.capacity) {
        // A block of its own: given back now.
        block = Block{};
    } else {
        unused_ += slot.capacity;
    }
}

void PDFObjectStore::Put(int n, std::initializer_list<std::string_view> pieces) {
    if (n < 1) return;
    std::size_t length = 0;
    for (const std::string_view piece : pieces) length += piece.size();
    std::uint32_t& entry = Entry(n);
    Slot* slot = nullptr;
    if (entry != 0) {
        slot = &slots_[entry - 1];
        if (length <= slot->capacity && (slot->capacity <= kLargeText || length > kLargeText)) {
            // Written over the old text: a text edited again and again takes no more room.
            live_ -= slot->length;
            slot->length = length;
        } else {
            Release(*slot);
            *slot = Allocate(length);
        }
    } else {
        slots_.push_back(Allocate(length));
        entry = static_cast<std::uint32_t>(slots_.size());
        slot = &slots_.back();
        ++stored_;
    }
    live_ += length;
    char* out = blocks_[slot->block].bytes.get() + slot->offset;
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) std::memmove(out, piece.data(), piece.size());  // a piece may be the old text
        out += piece.size();
    }
    if (unused_ > kPackAbove && unused_ > live_) Pack();
}

std::uint32_t& PDFObjectStore::Entry(int n) {
    const auto number = static_cast<std::size_t>(n);
    if (number < index_.size() && (index_[number] != 0 || sparse_.empty())) return index_[number];
    if (const auto it = sparse_.find(n); it != sparse_.end()) return it->second;
    if (number >= index_.size()) {
        if (number >= kDenseNumbers && number / 4 > slots_.size()) return sparse_[n];
        index_.resize(std::max(number + 1, index_.size() * 3 / 2), 0);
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
    return std::string_view(blocks_[slot.block].bytes.get() + slot.offset, slot.length);
}

void PDFObjectStore::Pack() {
    std::vector<Block> old = std::move(blocks_);
    blocks_.clear();
    open_ = kNoBlock;
    unused_ = 0;
    for (Slot& slot : slots_) {
        const char* from = old[slot.block].bytes.get() + slot.offset;
        const std::size_t length = slot.length;
        slot = Allocate(length);
        if (length != 0) std::memcpy(blocks_[slot.block].bytes.get() + slot.offset, from, length);
    }
}

void PDFObjectStore::Clear() {
    index_.clear();
    sparse_.clear();
    slots_.clear();
    blocks_.clear();
    open_ = kNoBlock;
    stored_ = live_ = unused_ = 0;
}

}  // namespace quillark
