#include "workflow/WorkflowFileReader.h"

#include <array>

#include "framework/runtime/Yield.h"
#include "framework/ui/Screen.h"
#include "shared/AppServices.h"
#include "shared/CommonLib.h"
#include "workflow/ListLineFields.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {

namespace {

enum class Panel { InputOutput, Viewer, Pages, Presentation };

// Keywords whose value becomes a panel row's value as it stands.
struct TextSetting {
    const char* keyword;
    Panel panel;
    const char* key;
    // A menu row: an empty value chooses no item and leaves the menu's choice, as a file the
    // writer left the line out of does (it writes no empty value), so that saving and reopening
    // give the same setting.
    bool menu = false;
};

constexpr std::array kTextSettings = {
    TextSetting{"OUTPUTAS", Panel::InputOutput, "outputname"},
    TextSetting{"RENAMEAS", Panel::InputOutput, "afterfldr"},
    TextSetting{"INPUTTYPE", Panel::InputOutput, "inputtype", /*menu*/ true},
    TextSetting{"OUTPUTTYPE", Panel::InputOutput, "outputtype", /*menu*/ true},
    TextSetting{"PAGEMODE", Panel::Viewer, "pagemode", /*menu*/ true},
    TextSetting{"NONFULLSCREENMODE", Panel::Viewer, "nonfsmode", /*menu*/ true},
    TextSetting{"PAGELAYOUT", Panel::Viewer, "pagelayout", /*menu*/ true},
    TextSetting{"OPENACTIONPARAM", Panel::Viewer, "oaparam"},
    TextSetting{"MEDIABOX", Panel::Pages, "mbox"},
    TextSetting{"CROPBOX", Panel::Pages, "cbox"},
    TextSetting{"BLEEDBOX", Panel::Pages, "bbox"},
    TextSetting{"TRIMBOX", Panel::Pages, "tbox"},
    TextSetting{"ARTBOX", Panel::Pages, "abox"},
    TextSetting{"ROTATE", Panel::Pages, "pagerot", /*menu*/ true},
    TextSetting{"TRANSITIONS", Panel::Presentation, "transtype", /*menu*/ true},
    TextSetting{"DURATION", Panel::Presentation, "dur"},
    TextSetting{"DIMENSION", Panel::Presentation, "dim", /*menu*/ true},
    TextSetting{"MOTION", Panel::Presentation, "mot", /*menu*/ true},
    TextSetting{"DIRECTION", Panel::Presentation, "dir", /*menu*/ true},
    TextSetting{"TRANSDURATION", Panel::Presentation, "transdur"},
};

// Flags that choose what happens to the input file.
struct AfterProcessing {
    const char* keyword;
    const char* choice;
};

constexpr std::array kAfterProcessing = {
    AfterProcessing{"DELETESOURCE", "Delete input file"},
    AfterProcessing{"RENAMESOURCE", "Rename input file"},
    AfterProcessing{"MOVESOURCE", "Move input file"},
    AfterProcessing{"LEAVESOURCE", "Do nothing with input file"},
};

// Flags that tick a check box.
struct Tick {
    const char* keyword;
    Panel panel;
    const char* key;
};

constexpr std::array kTicks = {
    Tick{"PROCESSSUBFOLDERS", Panel::InputOutput, "recursefldr"},
    Tick{"RECREATESUBFOLDERS", Panel::InputOutput, "hierfldr"},
    Tick{"RUNWORKFLOW", Panel::InputOutput, "autorun"},
    Tick{"HIDETOOLBAR", Panel::Viewer, "hidetb"},
    Tick{"HIDEMENUBAR", Panel::Viewer, "hidemb"},
    Tick{"HIDEWINDOWUSERINTERFACE", Panel::Viewer, "hidewui"},
    Tick{"FITPAGETOWINDOW", Panel::Viewer, "fitwin"},
    Tick{"CENTERWINDOW", Panel::Viewer, "centwin"},
};

struct StyleName {
    const char* code;
    const char* style;
};

constexpr std::array kStyleNames = {
    StyleName{"D", "Decimal (123)"}, StyleName{"R", "ROMAN (III)"},  StyleName{"X", "roman (iv)"},
    StyleName{"A", "LETTERS (AA)"},  StyleName{"B", "letters (ab)"}, StyleName{"-", "None"},
};

constexpr std::array<const char*, 9> kStandardInfoKeys = {
    "TITLE", "AUTHOR", "SUBJECT", "KEYWORDS", "CREATOR", "PRODUCER", "CREATIONDATE", "MODDATE", "TRAPPED",
};

PropertyListBox& PanelOf(WorkflowWindow& w, Panel panel) {
    switch (panel) {
        case Panel::InputOutput: return *w.ListBox2;
        case Panel::Viewer: return *w.ListBox3;
        case Panel::Pages: return *w.ListBox4;
        default: return *w.ListBox5;
    }
}

// One field cut from the front of the value at its first blank; the value keeps what follows.
fw::String CutField(fw::String& value) { return CommonLib::DelimParse(value, " ", true, true); }

// Whole numbers from Val, saturating at the ends of the Integer range.
int Number(std::string_view text) { return fw::ToInteger(fw::Val(text)); }

fw::String FolderWording(std::string_view path) {
    return path.empty() ? fw::String("(none selected)") : "The " + CommonLib::GetFriendlyPathName(path);
}

}  // namespace

bool WorkflowFileReader::Read(fw::TextInputStream& stream, const fw::String& fileName) {
    fileName_ = fileName;
    fw::String header = stream.ReadLine();
    if (header.starts_with("\xEF\xBB\xBF")) header.erase(0, 3);
    bool result = true;
    headerMatched_ = fw::Equals(header, "Quillark") || fw::Equals(header, "LumenFolio") || fw::Equals(header, "Lumen Folio");
    if (!headerMatched_) {
        FinishBookmarks();
        result = ask_(Question::IncorrectFileFormat, "");
    }
    while (result && !stream.EOF()) {
        result = ApplyLine(stream.ReadLine());
        fw::Yield();
    }
    FinishBookmarks();
    if (positionRead_) {
        // A position saved on a larger screen (or typed) still opens the window on this one; the
        // window's height is final only now ("HideDetails").
        WorkflowWindow& w = window_;
        w.SetLeft(fw::MainScreen().LeftWithin(w.Left(), w.Width()));
        w.SetTop(fw::MainScreen().TopWithin(w.Top(), w.Height()));
    }
    return result;
}

bool WorkflowFileReader::ApplyLine(const fw::String& line) {
    WorkflowWindow& w = window_;
    const std::size_t equals = line.find('=');
    const fw::String keyword = fw::Uppercase(equals == fw::String::npos ? std::string_view(line)
                                                                         : std::string_view(line).substr(0, equals));
    const fw::String value = equals == fw::String::npos ? line : line.substr(equals + 1);

    for (const TextSetting& setting : kTextSettings) {
        if (keyword == setting.keyword) {
            if (!(setting.menu && value.empty())) PanelOf(w, setting.panel).SetProperty(setting.key, value);
            return true;
        }
    }
    for (const AfterProcessing& flag : kAfterProcessing) {
        if (keyword == flag.keyword) {
            w.ListBox2->SetProperty("afterproc", flag.choice);
            return true;
        }
    }
    for (const Tick& tick : kTicks) {
        if (keyword == tick.keyword) {
            PanelOf(w, tick.panel).SetBooleanProperty(tick.key, true);
            return true;
        }
    }
    if (keyword == "SOURCE") {
        w.sourcePath = value;
        w.ListBox2->SetProperty("inputtype", value.empty() ? "Choosing manually" : "Watching folder");
        w.ListBox2->SetProperty("watchfldr", FolderWording(value));
    } else if (keyword == "DESTINATION") {
        w.destPath = value;
        w.ListBox2->SetProperty("outputtype", value.empty() ? "Ask for each file" : "Destination folder");
        w.ListBox2->SetProperty("outputfldr", FolderWording(value));
    } else if (keyword == "MOVETO") {
        w.inputDisposition = value;
        w.ListBox2->SetProperty("afterfldr", "The " + CommonLib::GetFriendlyPathName(value));
    } else if (keyword == "OPENACTIONPAGE") {
        w.ListBox3->SetBooleanProperty("openact", true);
        w.ListBox3->SetProperty("oapage", value);
    } else if (keyword == "OPENACTIONSETTING") {
        // A menu: no value keeps its choice, as the menus of the table above do.
        if (!value.empty()) {
            w.ListBox3->SetProperty("oadest", value);
            w.SetOpenActionDisplay();
        }
    } else if (keyword == "INFODICTKEY") {
        ApplyInfoEntry(value);
    } else if (keyword == "BOOKMARK") {
        ApplyBookmark(value);
    } else if (keyword == "PAGELABEL") {
        ApplyPageLabel(value);
    } else if (keyword == "OPENPANEL") {
        // Only the seven pages exist; another number leaves the page as it is.
        const int page = Number(value);
        if (page >= WorkflowWindow::PageWorkflowSettings && page <= WorkflowWindow::PagePageLabels) {
            w.PopupMenu2->SetListIndex(page);
            w.tabpanel1->SetValue(page);
        }
    } else if (keyword == "WINDOWX") {
        w.Show();
        w.SetLeft(Number(value));
        positionRead_ = true;
    } else if (keyword == "WINDOWY") {
        w.Show();
        w.SetTop(Number(value));
        positionRead_ = true;
    } else if (keyword == "HIDEDETAILS") {
        w.Show();
        w.DisclosureTriangle1->SetValue(false);
        w.SetHeight(w.minWinHeight);
    } else if (keyword == "USEUNCHANGEDINFOENTRIES") {
        // Accepted and ignored.
    } else if (!askedUnknown_) {
        askedUnknown_ = true;
        FinishBookmarks();
        return ask_(Question::UnknownKeyword, keyword);
    }
    return true;
}

void WorkflowFileReader::ApplyInfoEntry(fw::String value) {
    const fw::String key = CutField(value);
    const fw::String type = CutField(value);
    fw::Listbox& list = *window_.ListBox1;
    const fw::String upper = fw::Uppercase(key);
    for (std::size_t row = 0; row < kStandardInfoKeys.size(); ++row) {
        if (upper == kStandardInfoKeys[row]) {
            if (static_cast<int>(row) < list.ListCount()) list.SetCell(static_cast<int>(row), 1, value);
            return;
        }
    }
    if (!RoomForRow(list.ListCount(), "information entries")) return;
    list.AddRow(key + ":");
    const int row = list.LastIndex();
    list.SetCell(row, 1, value);
    list.SetCell(row, 2, type);
    list.SetCell(row, 3, "...");
}

void WorkflowFileReader::ApplyBookmark(std::string_view value) {
    fw::Listbox& list = *window_.ListBox6;
    if (!RoomForRow(list.ListCount(), "bookmarks")) return;
    const std::vector<fw::String> fields = ListLineFields::Split(value, 5);
    list.AddRow("");
    const int row = list.LastIndex();
    list.SetCell(row, WorkflowWindow::BookmarkLevelColumn, fields[0]);
    list.SetCellCheck(row, WorkflowWindow::BookmarkOpenColumn, CommonLib::String2Bool(fields[1]));
    list.SetCell(row, WorkflowWindow::BookmarkPageColumn, fields[2]);
    list.SetCell(row, WorkflowWindow::BookmarkYColumn, fields[3]);
    list.SetCell(row, WorkflowWindow::BookmarkTitleColumn, fields[4]);
    // The fix-up orders the levels of the whole list from the top down, each row by the one
    // above, so running it once after a run of bookmark lines gives what running it after each
    // line gives, without going over the list again per line.
    bookmarksToFix_ = true;
}

void WorkflowFileReader::FinishBookmarks() {
    if (!bookmarksToFix_) return;
    bookmarksToFix_ = false;
    window_.FixBookmarkList();
}

void WorkflowFileReader::ApplyPageLabel(std::string_view value) {
    fw::Listbox& list = *window_.ListBox7;
    if (!RoomForRow(list.ListCount(), "page labels")) return;
    // Index, style code, start, prefix.
    const std::vector<fw::String> fields = ListLineFields::Split(value, 4);
    list.AddRow("");
    const int row = list.LastIndex();
    list.SetCell(row, 0, fields[0]);
    fw::String style;
    for (const StyleName& entry : kStyleNames)
        if (fw::Equals(fields[1], entry.code)) style = entry.style;
    list.SetCell(row, 1, style);
    list.SetCell(row, 3, fields[2]);
    list.SetCell(row, 2, fields[3]);
}

bool WorkflowFileReader::RoomForRow(int rowCount, std::string_view what) {
    if (rowCount < MaxListRows) return true;
    if (!loggedOverflow_) {
        loggedOverflow_ = true;
        App().WriteLog(fileName_ + ": holds more than " + fw::Str(MaxListRows) + " " + fw::String(what) +
                       "; the rest were left out.");
    }
    return false;
}

}  // namespace quillark
