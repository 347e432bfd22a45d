// The four settings panels: input and output (ListBox2), viewer (ListBox3), page settings
// (ListBox4) and presentation (ListBox5). Each Open handler adds the panel's rows; each
// PropertyChanged handler runs the rules that tie the rows together. A rule that sets another row
// runs that row's rule, nested, before it goes on.
#include "workflow/WorkflowWindow.h"

#include "shared/AppServices.h"
#include "shared/StandardDialog.h"

namespace quillark {

namespace {

using List = PropertyListBox;

// These texts are compared with the menu values and also set as values, so each must match its
// menu item exactly as written in SetMenuList.
constexpr const char* kChoosingManually = "Choosing manually";
constexpr const char* kDoNothing = "Do nothing with input file";
constexpr const char* kDeleteInput = "Delete input file";
// Help shown on each of the five bounding-box rows.
constexpr const char* kBoxHelp = "Parameters: left bottom right top";

// Every panel is as high as its rows plus one.
void FitHeightToRows(PropertyListBox& list) { list.SetHeight(list.rowHeight * (list.ListCount() + 1)); }

}  // namespace

// ---- Input and output

void WorkflowWindow::ListBox2_Open() {
    // Each row is addressed by its key in every later call. The last argument is the row's
    // starting state, and it matches what the rules below would set for the default values: for
    // example, the watch folder starts off because input starts as "Choosing manually".
    PropertyListBox& list = *ListBox2;
    list.AddProperty("arun", "Autostart Workflow", List::TypeGroup, "", true);
    list.AddProperty("autorun", "Run workflow when opened:  ", List::TypeCheckBox, "0", true);
    list.AddProperty("div1", "Input File", List::TypeGroup, "", true);
    list.AddProperty("inputtype", "Open input files by:  ", List::TypeMenu, kChoosingManually, true);
    list.SetMenuList("inputtype", "Choosing manually;Watching folder");
    list.AddProperty("watchfldr", "Watch folder:  ", List::TypeReadOnlyText, "(none selected)", false);
    list.AddProperty("recursefldr", "Process subfolders:  ", List::TypeCheckBox, "0", true);
    list.AddProperty("afterproc", "After processing:  ", List::TypeMenu, kDoNothing, true);
    list.SetMenuList("afterproc", "Do nothing with input file;Delete input file;Rename input file;Move input file");
    list.AddProperty("afterfldr", "Move/rename to:  ", List::TypeEditableText, "", false);
    list.AddProperty("div2", "Output File", List::TypeGroup, "", true);
    list.AddProperty("outputtype", "Save output to:  ", List::TypeMenu, "Ask for each file", true);
    list.SetMenuList("outputtype", "Ask for each file;Destination folder");
    list.AddProperty("outputfldr", "Destination folder:  ", List::TypeReadOnlyText, "(none selected)", false);
    list.AddProperty("hierfldr", "Mirror subfolder structure:   ", List::TypeCheckBox, "0", false);
    list.AddProperty("outputname", "Save as:  ", List::TypeEditableText, "$F", true);
    // Sized only after every row is added, since the height comes from the row count.
    FitHeightToRows(list);
    list.myCMM = ContextualMenu1;
}

// Every key ends with dataDirty set, including keys with no rule of their own.
void WorkflowWindow::ListBox2_PropertyChanged(const fw::String& key, const fw::String& value) {
    PropertyListBox& list = *ListBox2;
    if (fw::Equals(key, "inputtype")) {
        if (fw::Equals(value, kChoosingManually)) {
            // Manual input dims the watch folder row and puts the run mode back to stopped.
            list.SetState("watchfldr", false);
            SetRunMode(RunModeStopped);
        } else {
            list.SetState("watchfldr", true);
            // The folder chooser opens only when no watch folder is set yet; a folder already
            // chosen is reused.
            if (sourcePath.empty()) ChooseWatchFolder();
            // The chooser may have put the input back to "Choosing manually".
            if (fw::Equals(list.GetProperty("inputtype"), "Watching folder") && !loadmode) {
                if (fw::Equals(list.GetProperty("afterproc"), kDoNothing)) {
                    // A watched folder whose inputs stay would see them again at every poll.
                    list.SetProperty("afterproc", kDeleteInput);
                    AppServices* app = AppServices::Installed();
                    // The notice shows unless the afterprocnowarn preference is set. With no
                    // installed services or prefs, it always shows.
                    const bool warn = !(app && app->prefs && app->prefs->GetBoolean("afterprocnowarn"));
                    if (warn) {
                        auto notice = fw::Window::Create<StandardDialog>();
                        const int answer = notice->DoDialog(
                            "Setting Changed",
                            "The 'After processing' setting has been changed to 'Delete' to prevent an "
                            "infinite loop.",
                            "OK", "", "", "Don't warn me about this again", 1);
                        // Only an answer of -1 stores the preference, and only when prefs exist.
                        if (answer == -1 && app && app->prefs) app->prefs->Set("afterprocnowarn", true);
                    }
                }
                // Ready is set only if the input is still "Watching folder" after the chooser, so
                // a cancelled choice does not make the window ready.
                SetRunMode(RunModeReady);
            }
        }
    } else if (fw::Equals(key, "afterproc")) {
        if (fw::Equals(value, "Rename input file")) {
            list.SetState("afterfldr", true);
            // Choosing Rename overwrites whatever the row held with this pattern every time it is
            // chosen.
            list.SetProperty("afterfldr", "$f.done");
        } else if (fw::Equals(value, "Move input file")) {
            list.SetState("afterfldr", true);
            // The folder chooser opens only when no disposition folder is set yet.
            if (inputDisposition.empty()) ChooseInputDisp();
        } else {
            // Other choices dim the row but keep its text.
            list.SetState("afterfldr", false);
        }
    } else if (fw::Equals(key, "recursefldr")) {
        // Unchecking subfolders also unchecks and dims mirroring. Checking it again only
        // re-enables mirroring, which stays unchecked.
        if (!list.GetBooleanProperty("recursefldr")) {
            list.SetBooleanProperty("hierfldr", false);
            list.SetState("hierfldr", false);
        } else {
            list.SetState("hierfldr", true);
        }
    } else if (fw::Equals(key, "outputtype")) {
        if (fw::Equals(value, "Ask for each file")) {
            list.SetState("outputfldr", false);
        } else {
            list.SetState("outputfldr", true);
            // The destination chooser opens only when no destination is set yet.
            if (destPath.empty()) ChooseOutputFolder();
        }
    }
    dataDirty = true;
}

// Returns true when a folder chooser handled the row. False leaves the row to the list's own
// editing.
bool WorkflowWindow::ListBox2_EditProperty(const fw::String& key) {
    if (fw::Equals(key, "watchfldr")) {
        ChooseWatchFolder();
        return true;
    }
    // With Rename chosen, afterfldr falls through to false, so its pattern is edited as text.
    if (fw::Equals(key, "afterfldr") && fw::Equals(ListBox2->GetProperty("afterproc"), "Move input file")) {
        ChooseInputDisp();
        return true;
    }
    if (fw::Equals(key, "outputfldr")) {
        ChooseOutputFolder();
        return true;
    }
    return false;  // the rename pattern and the output name: the long-text editor
}

void WorkflowWindow::ListBox2_CellTextChange(int, int) { dataDirty = true; }

// ---- Viewer

void WorkflowWindow::ListBox3_Open() {
    PropertyListBox& list = *ListBox3;
    list.AddProperty("pagedisp", "Page Display", List::TypeGroup, "", true);
    list.AddProperty("pagemode", "Page mode:   ", List::TypeMenu, "Normal", true);
    list.SetMenuList("pagemode", "Normal;Outlines;Thumbs;Fullscreen");
    // Starts dimmed because the page mode defaults to Normal, not Fullscreen.
    list.AddProperty("nonfsmode", "Non-fullscreen page mode:   ", List::TypeMenu, "Normal", false);
    list.SetMenuList("nonfsmode", "Normal;Outlines;Thumbs");
    list.AddProperty("pagelayout", "Page layout:   ", List::TypeMenu, "Single", true);
    list.SetMenuList("pagelayout", "Single;1 Column;2 Column (odd pages left);2 Column (odd pages right)");
    list.AddProperty("uidisp", "User Interface Elements", List::TypeGroup, "", true);
    list.AddProperty("hidetb", "Hide toolbar:   ", List::TypeCheckBox, "0", true);
    list.AddProperty("hidemb", "Hide menubar:   ", List::TypeCheckBox, "0", true);
    list.AddProperty("hidewui", "Hide window user interface:   ", List::TypeCheckBox, "0", true);
    list.AddProperty("fitwin", "Fit page to windows size:   ", List::TypeCheckBox, "0", true);
    list.AddProperty("centwin", "Center window:   ", List::TypeCheckBox, "0", true);
    list.AddProperty("openact", "OpenAction:   ", List::TypeCheckBox, "0", true);
    // The open action group and its rows start dimmed, matching openact's default of "0".
    list.AddProperty("oaction", "Open Action Settings", List::TypeGroup, "", false);
    list.AddProperty("oapage", "Open to page:   ", List::TypeEditableText, "", false);
    list.AddProperty("oadest", "Destination:   ", List::TypeMenu, "Fit", false);
    list.SetMenuList("oadest", "Fit;FitH;FitV;FitR;FitB;FitBH;FitBV;XYZ");
    list.AddProperty("oaparam", "Parameters:   ", List::TypeEditableText, "", false);
    FitHeightToRows(list);
    list.myCMM = ContextualMenu2;
}

void WorkflowWindow::ListBox3_PropertyChanged(const fw::String& key, const fw::String& value) {
    PropertyListBox& list = *ListBox3;
    if (fw::Equals(key, "pagemode")) {
        // The non-fullscreen mode counts only when the page mode is Fullscreen.
        list.SetState("nonfsmode", fw::Equals(value, "Fullscreen"));
    } else if (fw::Equals(key, "openact")) {
        if (!list.GetBooleanProperty("openact")) {
            // Dims every row of the open action group.
            list.SetGroupState("oaction", false);
        } else {
            // The header itself stays dimmed: only its rows come on.
            list.SetState("oapage", true);
            // oaparam is not turned on here. SetOpenActionDisplay runs for it both here and when
            // the destination changes.
            list.SetState("oadest", true);
            SetOpenActionDisplay();
        }
    } else if (fw::Equals(key, "oadest")) {
        SetOpenActionDisplay();
    }
    dataDirty = true;
}

void WorkflowWindow::ListBox3_CellTextChange(int, int) { dataDirty = true; }

// ---- Page settings

void WorkflowWindow::ListBox4_Open() {
    PropertyListBox& list = *ListBox4;
    list.AddProperty("boundshdr", "Bounding Boxes", List::TypeGroup, "", true);
    list.AddProperty("mbox", "MediaBox:   ", List::TypeEditableText, "", true);
    list.SetHelp("mbox", kBoxHelp);
    list.AddProperty("cbox", "CropBox:   ", List::TypeEditableText, "", true);
    list.SetHelp("cbox", kBoxHelp);
    list.AddProperty("bbox", "BleedBox:   ", List::TypeEditableText, "", true);
    list.SetHelp("bbox", kBoxHelp);
    list.AddProperty("tbox", "TrimBox:   ", List::TypeEditableText, "", true);
    list.SetHelp("tbox", kBoxHelp);
    list.AddProperty("abox", "ArtBox:   ", List::TypeEditableText, "", true);
    list.SetHelp("abox", kBoxHelp);
    list.AddProperty("prheader", "Page Rotation", List::TypeGroup, "", true);
    list.AddProperty("pagerot", "Rotate page (clockwise):   ", List::TypeMenu, "Don't Change", true);
    // The default is the last menu item, which leaves the rotation alone.
    list.SetMenuList("pagerot", "0;90;180;270;Don't Change");
    FitHeightToRows(list);
    list.myCMM = ContextualMenu3;
}

// Page settings are settings of the workflow like the others: a change is an unsaved change.
void WorkflowWindow::ListBox4_PropertyChanged(const fw::String&, const fw::String&) { dataDirty = true; }
void WorkflowWindow::ListBox4_CellTextChange(int, int) { dataDirty = true; }

// ---- Presentation

void WorkflowWindow::ListBox5_Open() {
    PropertyListBox& list = *ListBox5;
    list.AddProperty("trans", "Transitions", List::TypeGroup, "", true);
    list.AddProperty("transtype", "Transition type:   ", List::TypeMenu, "Don't Change", true);
    list.SetMenuList("transtype", "Split;Blinds;Box;Wipe;Dissolve;Glitter;Random;Replace;None (Remove);Don't Change");
    list.AddProperty("transdur", "Duration:   ", List::TypeEditableText, "", false);
    // The job reads the second item as vertical and anything else as the default, horizontal.
    list.AddProperty("dim", "Dimension:   ", List::TypeMenu, "Horizontal", false);
    list.SetMenuList("dim", "Horizontal;Vertical");
    list.AddProperty("mot", "Motion:   ", List::TypeMenu, "Inward", false);
    list.SetMenuList("mot", "Inward;Outward");
    // Starts with no menu list; the transtype rules below give it one.
    list.AddProperty("dir", "Direction:   ", List::TypeMenu, "0", false);
    list.AddProperty("tdur", "Transition Interval", List::TypeGroup, "", true);
    list.AddProperty("dur", "Time between slides:   ", List::TypeEditableText, "", false);
    FitHeightToRows(list);
    list.myCMM = ContextualMenu4;
}

void WorkflowWindow::ListBox5_PropertyChanged(const fw::String& key, const fw::String& value) {
    PropertyListBox& list = *ListBox5;
    if (fw::Equals(key, "transtype")) {
        // For one transition style: whether the dimension, motion and direction rows are enabled,
        // and which direction menu to set.
        struct StyleRule {
            const char* style;
            bool dim, mot, dir;
            const char* directions;  // the dir menu it sets, or nullptr
            bool resetDirection;     // a direction the new menu lacks becomes "0"
        };
        // Listed in menu order, but each rule is matched by its text, not its position.
        static constexpr StyleRule kRules[] = {
            {"Split", true, true, false, nullptr, false},
            {"Blinds", true, false, false, nullptr, false},
            {"Box", false, true, false, nullptr, false},
            {"Wipe", false, false, true, "0;90;180;270", true},
            {"Dissolve", false, false, false, nullptr, false},
            {"Glitter", false, false, true, "0;270;315", true},
            {"Random", true, true, true, "0;90;180;270;315", false},
            {"Replace", false, false, false, nullptr, false},
            {"None (Remove)", false, false, false, nullptr, false},
            {"Don't Change", false, false, false, nullptr, false},
        };
        // A value that matches no rule changes none of the three rows or the direction menu.
        for (const StyleRule& rule : kRules) {
            if (!fw::Equals(value, rule.style)) continue;
            list.SetState("dim", rule.dim);
            list.SetState("mot", rule.mot);
            list.SetState("dir", rule.dir);
            if (rule.directions) {
                list.SetMenuList("dir", rule.directions);
                if (rule.resetDirection && list.GetValueIndex("dir") == 0) list.SetProperty("dir", "0");
            }
            break;
        }
        // Duration and display time count for every style, and for a text outside the menu.
        const bool timed = list.GetValueIndex("transtype") < 9;
        list.SetState("transdur", timed);
        list.SetState("dur", timed);
    }
    dataDirty = true;
}

// Typing in any text cell counts as an unsaved change.
void WorkflowWindow::ListBox5_CellTextChange(int, int) { dataDirty = true; }

}  // namespace quillark
