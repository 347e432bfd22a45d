// The bookmark list written as a new outline tree: a root object, then one item per row, linked
// through the object numbers the level walk writes into the list's hidden columns 21 to 27.
#include "jobs/PDFProcessor.h"

#include <algorithm>

#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFEditor.h"

namespace quillark {
namespace {

constexpr int kLevel = 0, kOpen = 17, kTitle = 18, kPage = 19, kY = 20;
constexpr int kPrev = 22, kNext = 23, kFirst = 24, kLast = 25, kCount = 26, kParent = 27;
constexpr int kDeepest = 16;

}  // namespace

std::vector<int> PDFProcessor::NormalisedOutlineLevels() const {
    // As the window keeps its list: row 0 at level 1, no row more than one deeper than the row
    // above, levels 1 to 16. A hand-edited workflow may hold anything; every row gets linked.
    fw::Listbox& marks = List("ListBox6");
    std::vector<int> levels;
    levels.reserve(static_cast<std::size_t>(marks.ListCount()));
    for (int row = 0; row < marks.ListCount(); ++row) {
        int level = std::clamp(static_cast<int>(fw::ToInteger(fw::Val(marks.Cell(row, kLevel)))), 1, kDeepest);
        if (row == 0) level = 1;
        else level = std::min(level, levels.back() + 1);
        levels.push_back(level);
    }
    return levels;
}

int PDFProcessor::OutlineLevel(int row) const {
    if (row >= 0 && static_cast<std::size_t>(row) < outlineLevels_.size())
        return outlineLevels_[static_cast<std::size_t>(row)];
    return 1;
}

int PDFProcessor::GenerateOutlineLevel(int& row, int parentOffset, int rootObject, int& lastSibling) {
    fw::Listbox& marks = List("ListBox6");
    const int level = OutlineLevel(row);
    int prev = -1;
    int count = 0;
    while (true) {
        if (row >= marks.ListCount() || OutlineLevel(row) < level) break;
        for (int column = 21; column <= 27; ++column) {
            marks.SetCell(row, column, "");
            fw::Yield();
        }
        if (OutlineLevel(row) == level) {
            marks.SetCell(row, kParent, fw::Str(parentOffset + rootObject));
            if (prev != -1) {
                marks.SetCell(row, kPrev, fw::Str(prev + rootObject + 1));
                marks.SetCell(prev, kNext, fw::Str(row + rootObject + 1));
            }
            prev = row;
            ++row;
            ++count;
        } else {
            marks.SetCell(prev, kFirst, fw::Str(row + rootObject + 1));
            int lastChild = -1;
            const int n = GenerateOutlineLevel(row, prev + 1, rootObject, lastChild);
            marks.SetCell(prev, kLast, fw::Str(lastChild + rootObject + 1));
            marks.SetCell(prev, kCount, fw::Str(n));
            if (marks.CellCheck(prev, kOpen)) count += n;
        }
        fw::Yield();
    }
    lastSibling = prev;
    return count;
}

bool PDFProcessor::WriteOutlines(fw::String& catalog) {
    fw::Listbox& marks = List("ListBox6");
    outlineLevels_ = NormalisedOutlineLevels();
    const int root = lmfo->AddObject("");
    int row = 0;
    int lastTop = -1;
    const int visible = GenerateOutlineLevel(row, 0, root, lastTop);
    outlineLevels_.clear();

    if (!PDFEditor::SetDictValue(catalog, "/Outlines", fw::Str(root) + " 0 R ")) {
        LogJob("could not update Outlines in this file (terminal).");
        return false;
    }
    fw::String rootText = fw::Str(root) + " 0 obj << /Type /Outlines /First " + fw::Str(root + 1) + " 0 R /Last " +
                          fw::Str(lastTop + root + 1) + " 0 R ";
    if (visible > 0) rootText += " /Count " + fw::Str(visible);
    rootText += " >> endobj\r";
    if (!lmfo->UpdateObject(root, rootText)) {
        LogJob("could not update Outlines in this file (terminal).");
        return false;
    }

    bool titleSkipped = false;
    for (int i = 0; i <= marks.ListCount() - 1; ++i) {
        fw::String item = "<< ";
        const fw::String title = EvaluateString(marks.Cell(i, kTitle));
        // Unencrypted text in an encrypted document would read as garbage.
        if (lmfo->encrypted) titleSkipped = true;
        else item += "/Title " + PDFEditor::MakePDFString(title);
        item += " /Parent " + marks.Cell(i, kParent) + " 0 R \r";
        const struct {
            int column;
            std::string_view key;
        } links[] = {{kPrev, "/Prev "}, {kNext, "/Next "}, {kFirst, "/First "}, {kLast, "/Last "}};
        for (const auto& link : links) {
            const fw::String target = marks.Cell(i, link.column);
            if (!target.empty()) item += fw::String(link.key) + target + " 0 R \r";
        }
        const fw::String count = marks.Cell(i, kCount);
        if (!count.empty()) item += (marks.CellCheck(i, kOpen) ? "/Count " : "/Count -") + count + "\r";
        // A page text with a fraction names the page it lies on.
        const double pageIndex = static_cast<double>(fw::ToInteger(fw::Val(EvaluateString(marks.Cell(i, kPage))))) - 1;
        item += "/Dest [" + fw::Str(pageIndex) + " /XYZ null ";
        fw::String y = marks.Cell(i, kY);
        if (!y.empty() && y != "null" && !PdfToken::IsNumber(y)) {
            LogJob("bookmark \"" + title + "\": Y \"" + y + "\" is not a number; written as null.");
            y.clear();
        }
        if (!y.empty()) item += y + " null ] >>";
        else item += "null null ] >>";
        lmfo->AddObject(item);
        fw::Yield();
    }
    if (titleSkipped) LogJob("file encrypted; can't write bookmark titles");
    return true;
}

}  // namespace quillark
