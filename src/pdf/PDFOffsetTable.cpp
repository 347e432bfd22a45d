/*
 * Grows the offset table and widens it: resize grows whichever vector is live and trims
 * generations, while SetWidened copies every narrow offset into 64-bit storage once a value
 * exceeds 32 bits.
 */
#include "pdf/PDFOffsetTable.h"

#include <algorithm>

namespace quillark {

namespace {

template <typename Vector>
void Grow(Vector& values, std::size_t size) {
    // Capacity grows by an eighth, not doubled: with capacity 800, asking for 801 reserves 900.
    if (size > values.capacity()) values.reserve(std::max(size, values.capacity() + values.capacity() / 8));
    values.resize(size, 0);
}

}  // namespace

void PDFOffsetTable::resize(std::size_t size) {
    if (wide_) Grow(wideValues_, size);
    else Grow(narrow_, size);
    // Generations are only trimmed, never grown, since entries past their end already read as 0.
    if (generations_.size() > size) generations_.resize(size);
}

void PDFOffsetTable::SetWidened(std::size_t n, std::int64_t value) {
    wideValues_.assign(narrow_.begin(), narrow_.end());
    narrow_ = {};
    wide_ = true;
    wideValues_[n] = value;
}

}  // namespace quillark
