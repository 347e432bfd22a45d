// Offsets by object number: four bytes each while every offset fits in 32 bits (files under
// 4 GB, nearly all), eight once one does not, as a document of a million objects keeps several
// such tables. Reads give 64-bit values either way. Each entry also has the generation its row
// names, 0 unless set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillark {

class PDFOffsetTable {
public:
    PDFOffsetTable() = default;
    explicit PDFOffsetTable(std::size_t size) : narrow_(size, 0) {}

    std::int64_t operator[](std::size_t n) const { return wide_ ? wideValues_[n] : narrow_[n]; }
    std::size_t size() const { return wide_ ? wideValues_.size() : narrow_.size(); }
    bool empty() const { return size() == 0; }
    void Set(std::size_t n, std::int64_t value) {
        if (wide_) wideValues_[n] = value;
        else if (value >= 0 && value <= kNarrowMax) narrow_[n] = static_cast<std::uint32_t>(value);
        else SetWidened(n, value);
    }
    // The generation an entry's row names: kept apart, and only once a row names one other than
    // 0, which few files have.
    int Generation(std::size_t n) const { return n < generations_.size() ? static_cast<int>(generations_[n]) : 0; }
    void SetGeneration(std::size_t n, int generation) {
        if (n >= generations_.size()) {
            if (generation == 0) return;
            generations_.resize(size(), 0);
        }
        generations_[n] = static_cast<std::uint32_t>(generation);
    }
    // New entries are 0. Growth by one entry at a time (objects added one by one) reserves an
    // eighth more, not twice the table.
    void resize(std::size_t size);
    void assign(std::size_t size) {
        wide_ = false;
        wideValues_ = {};
        narrow_.assign(size, 0);
        generations_ = {};
    }

private:
    static constexpr std::int64_t kNarrowMax = 0xFFFFFFFFll;
    void SetWidened(std::size_t n, std::int64_t value);

    std::vector<std::uint32_t> narrow_;
    std::vector<std::int64_t> wideValues_;
    std::vector<std::uint32_t> generations_;  // by number; empty while every one is 0
    bool wide_ = false;
};

}  // namespace quillark
