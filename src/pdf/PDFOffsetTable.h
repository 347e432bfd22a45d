// Offsets by object number: four bytes each while every offset fits in 32 bits (files under
// 4 GB, nearly all), eight once one does not, as a document of a million objects keeps several
// such tables. Reads give 64-bit values either way.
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
    // New entries are 0. Growth by one entry at a time (objects added one by one) reserves an
    // eighth more, not twice the table.
    void resize(std::size_t size);
    void assign(std::size_t size) {
        wide_ = false;
        wideValues_ = {};
        narrow_.assign(size, 0);
    }

private:
    static constexpr std::int64_t kNarrowMax = 0xFFFFFFFFll;
    void SetWidened(std::size_t n, std::int64_t value);

    std::vector<std::uint32_t> narrow_;
    std::vector<std::int64_t> wideValues_;
    bool wide_ = false;
};

}  // namespace quillark
