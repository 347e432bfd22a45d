// The page-label ranges of the page-label list, written as the catalog's /PageLabels number tree.
#include "jobs/PDFProcessor.h"

#include <algorithm>

#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFEditor.h"

namespace quillark {
namespace {

constexpr struct {
    std::string_view type;
    std::string_view opening;
} kLabelStyles[] = {{"Decimal (123)", " << /S /D "}, {"ROMAN (III)", " << /S /R "}, {"roman (iv)", " << /S /r "},
                    {"LETTERS (AA)", " << /S /A "},  {"letters (ab)", " << /S /a "}, {"None", " << "}};

struct LabelRange {
    std::int64_t first;  // the 0-based index of the range's first page
    fw::String entry;    // key, label dictionary and CR
};

// A style the list does not know labels by prefix alone, as "None" does.
std::string_view OpeningFor(std::string_view type) {
    for (const auto& style : kLabelStyles)
        if (fw::Equals(style.type, type)) return style.opening;
    return " << ";
}

std::int64_t IndexValue(std::string_view digits) {
    std::int64_t value = 0;
    for (char c : digits) value = std::min<std::int64_t>(value * 10 + (c - '0'), 1'000'000'000'000);
    return value;
}

// Val(start) > 1, without reading the usual run of digits as a double.
bool StartsPastOne(std::string_view start) {
    return PdfToken::IsUnsignedInteger(start) ? IndexValue(start) > 1 : fw::Val(start) > 1;
}

}  // namespace

bool PDFProcessor::WritePageLabels(fw::String& catalog, fw::Listbox& labels) {
    std::vector<LabelRange> ranges;
    std::size_t size = 0;
    bool prefixSkipped = false;
    // The list stays editable during a job: its count is read again before every row, and a row's
    // cells are all read before the prefix's evaluation, which may let the user act.
    for (int i = 0; i < labels.ListCount(); ++i) {
        const fw::String index = labels.Cell(i, 0);
        const fw::String type = labels.Cell(i, 1);
        const fw::String prefix = labels.Cell(i, 2);
        const fw::String start = labels.Cell(i, 3);
        if (!PdfToken::IsUnsignedInteger(index)) {
            LogJob("page label index \"" + index + "\" is not a page index; that range was not written.");
            fw::Yield();
            continue;
        }
        // A range that starts past the last page labels nothing; readers differ on such a key.
        if (IndexValue(index) >= lmfo->GetPageCount()) {
            LogJob("page label index \"" + index + "\" is past the last page; that range was not written.");
            fw::Yield();
            continue;
        }
        fw::String entry;
        entry.reserve(index.size() + start.size() + 24);
        entry += index;
        entry += OpeningFor(type);
        if (!prefix.empty()) {
            if (lmfo->encrypted) {
                prefixSkipped = true;
            } else if (const fw::String text = EvaluateString(prefix, "Page label", i + 1, "Prefix");
                       Ending()) {
                return false;  // its expression failed, and said so
            } else if (!text.empty()) {
                // An empty result (an ignored expression error, ="") labels by number alone.
                entry += "/P ";
                entry += PDFEditor::MakePDFString(text);
                entry += ' ';
            }
        }
        if (StartsPastOne(start)) {
            if (PdfToken::IsUnsignedInteger(start)) {
                entry += "/St ";
                entry += start;
                entry += ' ';
            } else {
                LogJob("page label start \"" + start + "\" is not a whole number; that range starts at 1.");
            }
        }
        entry += ">> \r";
        size += entry.size();
        ranges.push_back({IndexValue(index), std::move(entry)});
        fw::Yield();
    }
    if (prefixSkipped) LogJob("file encrypted; can't write page label prefixes");
    // A number tree's keys ascend; of two ranges starting on one page the first in the list holds.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const LabelRange& a, const LabelRange& b) { return a.first < b.first; });
    fw::String value;
    value.reserve(size + 24);
    value += " << /Nums [ ";
    bool any = false;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        if (r > 0 && ranges[r].first == ranges[r - 1].first) {
            LogJob("two page label ranges start at index " + fw::Str(ranges[r].first) + "; the later one was not written.");
            continue;
        }
        value += ranges[r].entry;
        any = true;
    }
    value += " ] >> ";
    // Nothing valid to write: the document keeps its own labels.
    if (!any) return true;
    if (PDFEditor::SetDictValue(catalog, "/PageLabels", value)) return true;
    LogJob("could not update PageLabels in this file (terminal).");
    return false;
}

}  // namespace quillark
