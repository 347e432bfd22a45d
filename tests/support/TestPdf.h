// Builds small PDF files byte by byte for the engine's tests: objects at known offsets, classic
// cross-reference sections with their trailers, incremental updates chained by /Prev.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillark::test {

class TestPdf {
public:
    explicit TestPdf(std::string header = "%PDF-1.4\n");

    // Appends "n g obj" LF body LF "endobj" LF and records its offset and generation for the next
    // section.
    std::int64_t Object(int number, std::string_view body, int generation = 0);
    // The same with the header written as given ("4 %c\n0 obj"), for object `number` of `generation`.
    std::int64_t ObjectWithHeader(int number, int generation, std::string_view header, std::string_view body);
    // Appends bytes as they are.
    void Raw(std::string_view bytes);
    // Marks a number free in the next section.
    void Free(int number) { pending_[number] = -1; }
    // Records an in-use entry with a given offset (even 0) for the next section.
    void Entry(int number, std::int64_t offset) { pending_[number] = offset; }
    // Writes the section of the objects recorded since the last one, then "trailer", the
    // dictionary (with /Prev to the previous section when there is one), "startxref" and "%%EOF".
    std::int64_t Section(std::string_view trailerEntries);

    const std::string& Bytes() const { return bytes_; }
    std::int64_t OffsetOf(int number) const { return offsets_.at(number); }
    // Object n's row in its section as written, without its line end: "0000000123 00000 n".
    std::string RowOf(int number) const;

    // A catalog 1, page tree 2 and `pages` pages from 3 on, in one section.
    static std::string Simple(int pages = 1, std::string header = "%PDF-1.4\n");
    // A catalog 1, page tree node 2 and its two pages 3 and 4, each "<< " + its entries + ">>",
    // then `more` (number and body), in one section with the trailer's entries.
    static std::string TwoPages(std::string_view catalog, std::string_view node, std::string_view page,
                                const std::vector<std::pair<int, std::string>>& more, std::string_view trailer);

private:
    std::string bytes_;
    std::map<int, std::int64_t> pending_;
    std::map<int, std::int64_t> offsets_;
    std::map<int, int> generations_;
    std::int64_t lastSection_ = -1;
};

}  // namespace quillark::test
