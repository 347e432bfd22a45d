/*
 * Assembles PDF bytes in memory for tests. Each written object is appended to one string, and its
 * offset is kept twice: in a pending map that the next cross-reference section lists, and in a
 * lasting map that OffsetOf and RowOf read. Section turns the pending numbers into subsections,
 * adds a trailer chained by /Prev, and then empties the pending map, so Object, Free and Entry
 * calls must come before the Section meant to list them. Simple and TwoPages build whole
 * one-section files from these steps.
 */
#include "support/TestPdf.h"

#include <cstdio>

namespace quillark::test {

TestPdf::TestPdf(std::string header) : bytes_(std::move(header)) {}

std::int64_t TestPdf::Object(int number, std::string_view body, int generation) {
    // The header is "n g obj", for example "4 0 obj" for object 4 of generation 0.
    return ObjectWithHeader(number, generation, std::to_string(number) + " " + std::to_string(generation) + " obj", body);
}

std::int64_t TestPdf::ObjectWithHeader(int number, int generation, std::string_view header, std::string_view body) {
    const auto offset = static_cast<std::int64_t>(bytes_.size());
    bytes_ += header;
    bytes_ += "\n";
    bytes_ += body;
    bytes_ += "\nendobj\n";
    // A number written again replaces its earlier offset in both maps, though both bodies stay in
    // the bytes.
    pending_[number] = offset;
    offsets_[number] = offset;
    generations_[number] = generation;
    return offset;
}

void TestPdf::Raw(std::string_view bytes) { bytes_ += bytes; }

std::string TestPdf::RowOf(int number) const {
    char row[32];
    // OffsetOf throws std::out_of_range for a number never written as an object, since Entry fills
    // only the pending map; a number with no recorded generation gets 00000.
    std::snprintf(row, sizeof row, "%010lld %05d n", static_cast<long long>(OffsetOf(number)),
                  generations_.count(number) ? generations_.at(number) : 0);
    return row;
}

std::int64_t TestPdf::Section(std::string_view trailerEntries) {
    const auto start = static_cast<std::int64_t>(bytes_.size());
    // Only the first section gets entry 0, written free with generation 65535; emplace keeps an
    // entry 0 already set by Free or Entry.
    if (lastSection_ < 0) pending_.emplace(0, -1);
    int highest = 0;
    // /Size is one past the highest number ever written or pending, so objects 1 to 4 give /Size
    // 5.
    for (const auto& [number, offset] : offsets_) highest = std::max(highest, number);
    for (const auto& [number, offset] : pending_) highest = std::max(highest, number);
    bytes_ += "xref\n";
    auto it = pending_.begin();
    while (it != pending_.end()) {
        auto end = it;
        int next = it->first;
        // Groups consecutive numbers into one subsection: pending {0, 1, 2, 5} gives "0 3" with
        // three rows, then "5 1" with one.
        while (end != pending_.end() && end->first == next) {
            ++end;
            ++next;
        }
        bytes_ += std::to_string(it->first) + " " + std::to_string(next - it->first) + "\n";
        for (; it != end; ++it) {
            char entry[32];
            if (it->second < 0)
                std::snprintf(entry, sizeof entry, "%010d %05d f \n", 0, it->first == 0 ? 65535 : 1);
            else
                std::snprintf(entry, sizeof entry, "%010lld %05d n \n", static_cast<long long>(it->second),
                              generations_.count(it->first) ? generations_.at(it->first) : 0);
            bytes_ += entry;
        }
    }
    bytes_ += "trailer\n<< /Size " + std::to_string(highest + 1) + " ";
    bytes_ += trailerEntries;
    if (lastSection_ >= 0) bytes_ += " /Prev " + std::to_string(lastSection_);
    bytes_ += " >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
    pending_.clear();
    // Both /Prev of the next section and this startxref point at this section's "xref" keyword.
    lastSection_ = start;
    return start;
}

std::string TestPdf::Simple(int pages, std::string header) {
    TestPdf pdf(std::move(header));
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Kids lists 3 up to pages + 2; with 0 pages, Kids is empty and /Count is 0.
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i)
        pdf.Object(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Section("/Root 1 0 R");
    return pdf.Bytes();
}

std::string TestPdf::TwoPages(std::string_view catalog, std::string_view node, std::string_view page,
                              const std::vector<std::pair<int, std::string>>& more, std::string_view trailer) {
    const auto dictionary = [](std::string_view entries) { return "<< " + std::string(entries) + ">>"; };
    TestPdf pdf;
    pdf.Object(1, dictionary(catalog));
    pdf.Object(2, dictionary(node));
    for (int n : {3, 4}) pdf.Object(n, dictionary(page));
    // Bodies in more are written as given, without the "<< >>" wrapping, after pages 3 and 4.
    for (const auto& [n, body] : more) pdf.Object(n, body);
    pdf.Section(trailer);
    return pdf.Bytes();
}

}  // namespace quillark::test
