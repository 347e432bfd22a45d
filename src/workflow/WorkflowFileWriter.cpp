/*
 * Lines turns the window's panels and lists into the lines of a workflow file, in a fixed order
 * that the reader applies top to bottom. Every line passes through WithoutLineEnds, so no value
 * can break into two lines. Save writes those lines separated by LF and then sets the file's Mac
 * type and creator.
 */
#include "workflow/WorkflowFileWriter.h"

#include "framework/files/TextOutputStream.h"
#include "framework/runtime/Yield.h"
#include "shared/CommonLib.h"
#include "workflow/ListLineFields.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {

namespace {

struct StyleCode {
    const char* style;
    const char* code;
};

constexpr StyleCode kStyleCodes[] = {
    {"Decimal (123)", "D"}, {"ROMAN (III)", "R"}, {"roman (iv)", "X"},
    {"LETTERS (AA)", "A"},  {"letters (ab)", "B"}, {"None", "-"},
};

// Text equality ignores case, so "ROMAN (III)" and "roman (iv)" are told apart by their samples.
bool SameText(std::string_view a, std::string_view b) { return fw::Equals(a, b); }

}  // namespace

// The reader's style table has no entry for "?", so reading such a line back leaves the style cell
// empty.
fw::String WorkflowFileWriter::PageLabelStyleCode(std::string_view style) {
    for (const StyleCode& entry : kStyleCodes)
        if (SameText(style, entry.style)) return entry.code;
    return "?";
}

// The reader ends lines at CR, LF or CR LF, so each of these becomes one blank. Example:
// "a\r\nb\rc" gives "a b c".
fw::String WorkflowFileWriter::WithoutLineEnds(std::string_view text) {
    fw::String out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else if (c == '\n') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<fw::String> WorkflowFileWriter::Lines() {
    WorkflowWindow& w = window_;
    PropertyListBox& io = *w.ListBox2;
    PropertyListBox& viewer = *w.ListBox3;
    PropertyListBox& pages = *w.ListBox4;
    PropertyListBox& slides = *w.ListBox5;
    std::vector<fw::String> lines;
    auto line = [&](std::string_view text) { lines.push_back(WithoutLineEnds(text)); };
    auto flag = [&](bool on, std::string_view keyword) {
        if (on) line(keyword);
    };
    auto nonEmpty = [&](std::string_view keyword, const fw::String& value) {
        if (!value.empty()) line(fw::String(keyword) + value);
    };

    line("Quillark");
    line("Source=" + w.sourcePath);
    line("Destination=" + w.destPath);
    line("OutputAs=" + io.GetProperty("outputname"));
    // Any value other than the three matched here is written as LeaveSource.
    const fw::String afterproc = io.GetProperty("afterproc");
    if (SameText(afterproc, "Delete input file")) {
        line("DeleteSource");
    } else if (SameText(afterproc, "Rename input file")) {
        line("RenameSource");
        line("RenameAs=" + io.GetProperty("afterfldr"));
    } else if (SameText(afterproc, "Move input file")) {
        line("MoveSource");
        line("MoveTo=" + w.inputDisposition);
    } else {
        line("LeaveSource");
    }
    // RecreateSubfolders is written only together with ProcessSubfolders.
    if (io.GetBooleanProperty("recursefldr")) {
        line("ProcessSubfolders");
        flag(io.GetBooleanProperty("hierfldr"), "RecreateSubfolders");
    }

    const fw::String pagemode = viewer.GetProperty("pagemode");
    nonEmpty("PageMode=", pagemode);
    // NonFullScreenMode is written only when the page mode is Fullscreen.
    if (SameText(pagemode, "Fullscreen")) nonEmpty("NonFullScreenMode=", viewer.GetProperty("nonfsmode"));
    nonEmpty("PageLayout=", viewer.GetProperty("pagelayout"));
    flag(viewer.GetBooleanProperty("hidetb"), "HideToolbar");
    flag(viewer.GetBooleanProperty("hidemb"), "HideMenubar");
    flag(viewer.GetBooleanProperty("hidewui"), "HideWindowUserInterface");
    flag(viewer.GetBooleanProperty("fitwin"), "FitPageToWindow");
    flag(viewer.GetBooleanProperty("centwin"), "CenterWindow");
    // RunWorkflow needs a source folder to watch.
    flag(io.GetBooleanProperty("autorun") && !w.sourcePath.empty(), "RunWorkflow");
    if (viewer.GetBooleanProperty("openact")) {
        line("OpenActionPage=" + viewer.GetProperty("oapage"));
        line("OpenActionSetting=" + viewer.GetProperty("oadest"));
        line("OpenActionParam=" + viewer.GetProperty("oaparam"));
    }

    w.ListBox1->SetFocus();
    fw::Listbox& info = *w.ListBox1;
    for (int row = 0; row < info.ListCount(); ++row) {
        const fw::String value = info.Cell(row, 1);
        if (!value.empty()) {
            const fw::String label = info.Cell(row, 0);
            // The label ends in the ":" that the reader appends, and Left drops it. The value goes
            // last because the reader cuts the key and the type at single blanks and gives the
            // value the rest of the line.
            line("InfoDictKey=" + fw::Left(label, fw::Len(label) - 1) + " " + info.Cell(row, 2) + " " + value);
        }
        fw::Yield();
    }

    nonEmpty("MediaBox=", pages.GetProperty("mbox"));
    nonEmpty("CropBox=", pages.GetProperty("cbox"));
    nonEmpty("BleedBox=", pages.GetProperty("bbox"));
    nonEmpty("TrimBox=", pages.GetProperty("tbox"));
    nonEmpty("ArtBox=", pages.GetProperty("abox"));
    // Rotate is written even when empty, and the reader then leaves that menu's choice as it is.
    line("Rotate=" + pages.GetProperty("pagerot"));

    const fw::String transtype = slides.GetProperty("transtype");
    // With no transition, the duration, dimension, motion and direction lines are left out.
    if (SameText(transtype, "None")) {
        line("Transitions=None");
    } else {
        line("Transitions=" + transtype);
        line("Duration=" + slides.GetProperty("dur"));
        line("Dimension=" + slides.GetProperty("dim"));
        line("Motion=" + slides.GetProperty("mot"));
        line("Direction=" + slides.GetProperty("dir"));
        line("TransDuration=" + slides.GetProperty("transdur"));
    }

    // Every row, each cell as it stands: what the list shows is what a reading gives back, and
    // what the job would use. Line ends become blanks before the fields are joined, so that the
    // blanks they become are quoted where they must be.
    auto cell = [](const fw::Listbox& list, int row, int column) { return WithoutLineEnds(list.Cell(row, column)); };
    fw::Listbox& bookmarks = *w.ListBox6;
    for (int row = 0; row < bookmarks.ListCount(); ++row) {
        // The field order matches the reader's Split with 5 fields: level, open, page, y, title.
        line("Bookmark=" + ListLineFields::Join({cell(bookmarks, row, WorkflowWindow::BookmarkLevelColumn),
                                                 CommonLib::Bool2String(bookmarks.CellCheck(row, WorkflowWindow::BookmarkOpenColumn), 4),
                                                 cell(bookmarks, row, WorkflowWindow::BookmarkPageColumn),
                                                 cell(bookmarks, row, WorkflowWindow::BookmarkYColumn),
                                                 cell(bookmarks, row, WorkflowWindow::BookmarkTitleColumn)}));
        fw::Yield();
    }

    fw::Listbox& labels = *w.ListBox7;
    for (int row = 0; row < labels.ListCount(); ++row) {
        // Column 3 holds the start and column 2 the prefix, so they are swapped here into the
        // file's order: index, style code, start, prefix.
        line("Pagelabel=" + ListLineFields::Join({cell(labels, row, 0), PageLabelStyleCode(labels.Cell(row, 1)),
                                                  cell(labels, row, 3), cell(labels, row, 2)}));
        fw::Yield();
    }

    // The reader accepts only page numbers within the window's page range.
    line("OpenPanel=" + fw::Str(w.PopupMenu2->ListIndex()));
    line("WindowX=" + fw::Str(w.Left()));
    line("WindowY=" + fw::Str(w.Top()));
    flag(!w.DisclosureTriangle1->Value(), "HideDetails");
    // These come after Source and Destination because the reader's SOURCE and DESTINATION set
    // these menus too. Applied last, the saved choices win.
    line("InputType=" + io.GetProperty("inputtype"));
    line("OutputType=" + io.GetProperty("outputtype"));
    return lines;
}

// Returns false when the file cannot be created or closing it fails. The type and creator are set
// only after a successful close.
bool WorkflowFileWriter::Save(const fw::Ref<fw::FolderItem>& file) {
    const std::vector<fw::String> lines = Lines();
    fw::Ref<fw::TextOutputStream> stream = file->CreateTextFile();
    if (!stream) return false;
    stream->SetDelimiter("\n");
    for (const fw::String& text : lines) stream->WriteLine(text);
    if (!stream->Close()) return false;
    file->SetMacType("Pwfl");
    file->SetMacCreator("LmFo");
    return true;
}

}  // namespace quillark
