// Why a document could not be opened, and the words a log line gives for it: the user of a
// refused file learns what is wrong with it (most often a newer form of cross-references).
#pragma once

#include <string_view>

namespace quillark {

enum class PDFOpenFailure {
    None,
    Unreadable,             // the file could not be opened or read whole
    NotPDF,                 // no "%PDF-" header near its start, and not the start of a PDF either
    NoCrossReference,       // no "startxref" at its end, or one that points outside the file
    CrossReferenceStream,   // the cross-references are an object's stream, not a table
    HybridCrossReference,   // a table whose trailer sends part of them to a stream (/XRefStm)
    DamagedCrossReference,  // a table that cannot be read, or a /Prev chain that loops
    BrokenUpdateChain,      // a /Prev that names no older section (0, below 0): a damaged table too
    TrailerTooLarge,        // a trailer past the reader's cap: read whole or not at all, never cut
    TrailersTooLarge,       // the trailers of all sections together past the reader's cap
    NoCatalog,              // the trailer's /Root names no readable object
    NoPageTree,             // the catalog names no /Pages
};

constexpr std::string_view DescribeOpenFailure(PDFOpenFailure failure) {
    switch (failure) {
    case PDFOpenFailure::None: return "";
    case PDFOpenFailure::Unreadable: return "the file could not be read";
    case PDFOpenFailure::NotPDF: return "it is not a PDF (no \"%PDF-\" header at its start)";
    case PDFOpenFailure::NoCrossReference:
        return "its end names no cross-reference table (no valid startxref; the file may be cut short)";
    case PDFOpenFailure::CrossReferenceStream:
        return "its cross-references are kept in a stream (a cross-reference stream, as most newer PDF files have), "
               "which this program cannot read";
    case PDFOpenFailure::HybridCrossReference:
        return "part of its cross-references are kept in a stream (a hybrid file), which this program cannot read";
    case PDFOpenFailure::DamagedCrossReference: return "its cross-reference table is damaged";
    case PDFOpenFailure::BrokenUpdateChain:
        return "its cross-reference table is damaged (a /Prev names no earlier section: the sections before it "
               "cannot be read)";
    case PDFOpenFailure::TrailerTooLarge: return "its trailer is larger than 1 MiB, which this program cannot read";
    case PDFOpenFailure::TrailersTooLarge:
        return "its trailers together are larger than 64 MiB, which this program cannot read";
    case PDFOpenFailure::NoCatalog: return "its catalog (/Root) is missing or cannot be read";
    case PDFOpenFailure::NoPageTree: return "its catalog names no page tree (/Pages)";
    }
    return "";
}

}  // namespace quillark
