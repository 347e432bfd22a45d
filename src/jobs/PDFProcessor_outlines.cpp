// The bookmark list written as a new outline tree: a root object, then one item per row, linked
// by object numbers, in place of the outline the document had, whose objects are left out. The
// links are also left in the list's hidden columns 21 to 27, as the window keeps them.
#include "jobs/PDFProcessor.h"

#include <algorithm>
#include <charconv>

#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectHeader.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFResolver.h"
#include "pdf/PDFValueReader.h"

namespace quillark {
namespace {

constexpr int kLevel = 0, kOpen = 17, kTitle = 18, kPage = 19, kY = 20;
constexpr int kUnused = 21, kPrev = 22, kNext = 23, kFirst = 24, kLast = 25, kCount = 26, kParent = 27;
constexpr int kDeepest = 16;

// One bookmark row, read from the list once (the list is off while a job runs), and the object
// numbers that link it; 0 is no link, and `children` 0 no children.
struct Mark {
    int level = 1;
    bool open = false;
    fw::String title;
    fw::String page;
    fw::String y;
    int parent = 0;
    int prev = 0;
    int next = 0;
    int first = 0;
    int last = 0;
    int children = 0;  // the visible count below this row
};

// ToInteger(Val(text)), without reading the usual short run of digits as a double.
std::int64_t IntegerOf(std::string_view text) {
    if (!text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        std::int64_t value = 0;
        for (char c : text) value = value * 10 + (c - '0');
        return value;
    }
    return fw::ToInteger(fw::Val(text));
}

// A whole number as Str writes it.
class Number {
public:
    explicit Number(std::int64_t value) : end_(std::to_chars(text_, text_ + sizeof text_, value).ptr) {}
    std::string_view View() const { return {text_, static_cast<std::size_t>(end_ - text_)}; }

private:
    char text_[24];
    char* end_;
};

// As the window keeps its list: row 0 at level 1, no row more than one deeper than the row above,
// levels 1 to 16. A hand-edited workflow may hold anything; every row gets linked.
std::vector<Mark> ReadMarks(const fw::Listbox& list) {
    std::vector<Mark> marks(static_cast<std::size_t>(list.ListCount()));
    for (std::size_t r = 0; r < marks.size(); ++r) {
        const int row = static_cast<int>(r);
        Mark& mark = marks[r];
        const int level = static_cast<int>(std::clamp<std::int64_t>(IntegerOf(list.Cell(row, kLevel)), 1, kDeepest));
        mark.level = r == 0 ? 1 : std::min(level, marks[r - 1].level + 1);
        mark.open = list.CellCheck(row, kOpen);
        mark.title = list.Cell(row, kTitle);
        mark.page = list.Cell(row, kPage);
        mark.y = list.Cell(row, kY);
    }
    return marks;
}

struct LinkedRun {
    int visible = 0;     // the run's rows, and the visible count of its open rows
    int lastObject = 0;  // the run's last row at its own level
};

// Links the rows from `row` on at its level (and, recursively, their children) to their parent,
// to each other and to their children; leaves `row` past the run.
LinkedRun LinkRun(std::vector<Mark>& marks, std::size_t& row, int parentObject, int root) {
    const auto object = [root](std::size_t r) { return static_cast<int>(r) + root + 1; };
    const int level = marks[row].level;
    LinkedRun run;
    std::size_t prev = row;
    while (row < marks.size() && marks[row].level >= level) {
        Mark& mark = marks[row];
        if (mark.level == level) {
            mark.parent = parentObject;
            if (prev != row) {
                mark.prev = object(prev);
                marks[prev].next = object(row);
            }
            prev = row;
            ++row;
            ++run.visible;
        } else {
            // Levels rise by one at most: a deeper row always follows one of this run.
            Mark& above = marks[prev];
            above.first = object(row);
            const LinkedRun children = LinkRun(marks, row, object(prev), root);
            above.last = children.lastObject;
            above.children = children.visible;
            if (above.open) run.visible += children.visible;
        }
        fw::Yield();
    }
    run.lastObject = object(prev);
    return run;
}

// A cell that already holds its text is not written: no repaint is asked for an unchanged link.
void KeepLinks(fw::Listbox& list, const std::vector<Mark>& marks) {
    const auto link = [&list](int row, int column, int number) {
        list.SetCell(row, column, number != 0 ? Number(number).View() : std::string_view());
    };
    for (std::size_t r = 0; r < marks.size(); ++r) {
        const Mark& mark = marks[r];
        const int row = static_cast<int>(r);
        list.SetCell(row, kUnused, "");
        link(row, kPrev, mark.prev);
        link(row, kNext, mark.next);
        link(row, kFirst, mark.first);
        link(row, kLast, mark.last);
        link(row, kCount, mark.children);
        list.SetCell(row, kParent, Number(mark.parent).View());
        fw::Yield();
    }
}

// The objects of the outline that the catalog names: its root, and the items reached from it by
// /First and /Next. Only what has an outline's shape is taken and followed (dictionaries without
// a /Type other than /Outlines; the root typed so or with a /First, items with a /Title), and an
// item only when it belongs to the outline: its /Parent names the root or an item taken (any, for
// the first level below a root written in the catalog, which no /Parent can name). Never the
// catalog, the information dictionary, nor an object the catalog or the trailer names otherwise,
// so that a broken link cannot take a page or another object with them; each is taken once, so a
// cycle of links ends.
std::vector<int> OutlineObjects(PDFEditor& doc, std::string_view catalog) {
    std::vector<int> objects;
    // Most catalogs have no outline: a search for the key's bytes tells, unless a name may be
    // written with escapes ("#4F"), without walking the dictionary.
    if (catalog.find("/Outlines") == std::string_view::npos && catalog.find('#') == std::string_view::npos)
        return objects;
    // A root written in the catalog itself goes with the catalog's edit; its items are followed.
    // The outline's values are followed through references as every reader follows them.
    PDFResolver values(&doc);
    fw::String held;
    const PDFResolver::Value outline = values.Get(catalog, "/Outlines", held);
    if (!outline.Found() || outline.kind != PDFLexer::Kind::Dictionary) return objects;
    const int root = outline.object;  // the object that holds the root, at the end of its references
    const int first = root > 0 ? root : PDFEditor::GetIndirectRefFromKey(outline.raw, "/First");
    if (first <= 0 || first > doc.objectCount) return objects;
    std::vector<bool> taken(static_cast<std::size_t>(doc.objectCount) + 1, false);
    std::vector<bool> namedOtherwise(taken.size(), false);
    auto nameOtherwise = [&namedOtherwise](int n) {
        if (n > 0 && static_cast<std::size_t>(n) < namedOtherwise.size()) namedOtherwise[static_cast<std::size_t>(n)] = true;
    };
    fw::String others(catalog);
    PDFEditor::DeleteDictKey(others, "/Outlines");
    PDFReferenceScan::ForEach(others, nameOtherwise);
    for (const int n : {doc.rootObjID, doc.infoObjID, doc.encryptObjID}) nameOtherwise(n);
    PDFReferenceScan::ForEach(doc.fileIDArray, nameOtherwise);
    PDFReferenceScan::ForEach(doc.infoDict, nameOtherwise);
    PDFReferenceScan::ForEach(doc.encryptDict, nameOtherwise);
    // An object to look at, and whether its /Parent may name anything (the first level below a
    // root in the catalog).
    struct Pending {
        int object;
        bool anyParent;
    };
    std::vector<Pending> pending{{first, root <= 0}};
    while (!pending.empty()) {
        const auto [n, anyParent] = pending.back();
        pending.pop_back();
        if (n <= 0 || n > doc.objectCount || taken[static_cast<std::size_t>(n)] ||
            namedOtherwise[static_cast<std::size_t>(n)])
            continue;
        const fw::String text = doc.GetObject(n);
        const std::size_t body = PDFObjectHeader::End(text);
        if (body == std::string_view::npos || PDFLexer::ScanValue(text, body).kind != PDFLexer::Kind::Dictionary) continue;
        const PDFResolver::Value type = values.Get(text, "/Type", held);
        const PDFResolver::Status typed = values.Name(type);
        if (typed == PDFResolver::Status::Broken ||
            (typed == PDFResolver::Status::Found && !PDFLexer::KeywordEquals(type.raw, "/Outlines")))
            continue;
        const auto has = [&](std::string_view key) {
            return values.Get(text, key, held).status != PDFResolver::Status::Absent;
        };
        const bool shaped = n == root ? typed == PDFResolver::Status::Found || has("/First") : has("/Title");
        if (!shaped) continue;
        if (n != root && !anyParent) {
            const int named = PDFEditor::GetIndirectRefFromKey(text, "/Parent");
            if (named <= 0 || named > doc.objectCount || !taken[static_cast<std::size_t>(named)]) continue;
        }
        taken[static_cast<std::size_t>(n)] = true;
        objects.push_back(n);
        // Siblings share the rule of their level; children name an item taken.
        if (n != root) pending.push_back({PDFEditor::GetIndirectRefFromKey(text, "/Next"), anyParent});
        pending.push_back({PDFEditor::GetIndirectRefFromKey(text, "/First"), false});
        fw::Yield();
    }
    return objects;
}

}  // namespace

bool PDFProcessor::WriteOutlines(fw::String& catalog, fw::Listbox& list) {
    // An item's title is required, and unencrypted text in an encrypted document would read as
    // garbage: the document keeps its own outline.
    if (lmfo->encrypted) {
        LogJob("file encrypted; can't write bookmarks");
        return true;
    }
    std::vector<Mark> marks = ReadMarks(list);
    if (marks.empty()) return true;
    // The outline replaced: nothing refers to its objects once the catalog names the new one.
    const std::vector<int> oldOutline = OutlineObjects(*lmfo, catalog);
    const int root = lmfo->AddObject("");
    if (root == 0) {
        LogAddFailure("Outlines");
        return false;
    }
    std::size_t row = 0;
    const LinkedRun top = LinkRun(marks, row, root, root);
    KeepLinks(list, marks);

    if (!PDFEditor::SetDictValue(catalog, "/Outlines", fw::String(Number(root).View()) + " 0 R ")) {
        LogJob("could not update Outlines in this file (terminal).");
        return false;
    }
    fw::String text;
    text.reserve(96);
    text += Number(root).View();
    text += " 0 obj << /Type /Outlines /First ";
    text += Number(root + 1).View();
    text += " 0 R /Last ";
    text += Number(top.lastObject).View();
    text += " 0 R ";
    if (top.visible > 0) {
        text += " /Count ";
        text += Number(top.visible).View();
    }
    text += " >> endobj\r";
    if (!lmfo->UpdateObject(root, text)) {
        LogJob("could not update Outlines in this file (terminal).");
        return false;
    }

    const int pageCount = lmfo->GetPageCount();
    for (std::size_t r = 0; r < marks.size(); ++r) {
        Mark& mark = marks[r];
        // As the list numbers its rows for the user.
        const int row = static_cast<int>(r) + 1;
        const fw::String title = EvaluateString(mark.title, "Bookmark", row, "Title");
        if (Ending()) return false;  // its expression failed, and said so
        text.assign("<< /Title ");
        text += PDFEditor::MakePDFString(title);
        text += " /Parent ";
        text += Number(mark.parent).View();
        text += " 0 R \r";
        const struct {
            int object;
            std::string_view key;
        } links[] = {{mark.prev, "/Prev "}, {mark.next, "/Next "}, {mark.first, "/First "}, {mark.last, "/Last "}};
        for (const auto& link : links) {
            if (link.object == 0) continue;
            text += link.key;
            text += Number(link.object).View();
            text += " 0 R \r";
        }
        if (mark.children != 0) {
            text += mark.open ? "/Count " : "/Count -";
            text += Number(mark.children).View();
            text += '\r';
        }
        // A page text with a fraction names the page it lies on. Within a document, a destination
        // names the page's object: readers resolve no bare page number there.
        const std::int64_t page = IntegerOf(EvaluateString(mark.page, "Bookmark", row, "Page"));
        if (Ending()) return false;
        if (page >= 1 && page <= pageCount) {
            const int pageObject = lmfo->pagelist[static_cast<std::size_t>(page - 1)];
            text += "/Dest [";
            text += Number(pageObject).View();
            text += ' ';
            text += Number(lmfo->GenerationOf(pageObject)).View();
            text += " R /XYZ null ";
            if (!mark.y.empty() && mark.y != "null" && !PdfToken::IsNumber(mark.y)) {
                LogJob("bookmark \"" + title + "\": Y \"" + mark.y + "\" is not a number; written as null.");
                mark.y.clear();
            }
            text += mark.y.empty() ? std::string_view("null") : std::string_view(mark.y);
            text += " null ] ";
        } else {
            LogJob("bookmark \"" + title + "\": page " + fw::Str(page) +
                   " is not in this document; written without a destination.");
        }
        text += ">>";
        // The links name the numbers that follow the root's.
        if (lmfo->AddObject(text) != root + row) {
            LogAddFailure("Outlines");
            return false;
        }
        fw::Yield();
    }
    for (const int n : oldOutline) {
        lmfo->RemoveObject(n);
        fw::Yield();
    }
    return true;
}

}  // namespace quillark
