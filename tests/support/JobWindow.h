// A window holding the controls a job reads, named and shaped as the workflow window's form has
// them (the four settings panels with their keys, defaults and menus, the information list with
// its nine standard rows, the bookmark and page-label lists, the progress bar and status line),
// and the run state of JobHost. It records every run mode it is set to. Also a small
// application object with a real log file and a preferences store in memory.
#pragma once

#include <string>
#include <vector>

#include "framework/files/FolderItem.h"
#include "framework/runtime/Semaphore.h"
#include "framework/ui/Listbox.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"
#include "jobs/JobHost.h"
#include "propertylist/PropertyListBox.h"
#include "shared/AppServices.h"

namespace quillark::test {

// A window that is also the JobHost a job is parented to. Its controls are created under the
// form's names and found again by name, so a job and a test reach the same objects.
class JobWindow : public fw::Window, public JobHost {
public:
    // `missingControl`: a control of the form left out, for a job that meets a missing object.
    explicit JobWindow(std::string missingControl = "") : missing_(std::move(missingControl)) {}

    fw::Window& HostWindow() override { return *this; }
    // runModes keeps every mode in order, while restingRunMode only takes 0, 1 or 2. After modes
    // 1, 5, 0, runModes is {1, 5, 0}, restingRunMode is 0, and mode 0 has cleared userstop.
    void SetRunMode(int mode) override {
        currunmode = mode;
        runModes.push_back(mode);
        if (mode >= 0 && mode < 3) restingRunMode = mode;
        if (mode == 0) userstop = false;
    }

    // Panels 2 to 5 are the settings panels, and ListBox1 is the information list. Labels() needs
    // a window built with ListBox7 present.
    PropertyListBox& Panel(int n) { return *ControlNamed<PropertyListBox>("ListBox" + std::to_string(n)); }
    fw::Listbox& Info() { return *ControlNamed<fw::Listbox>("ListBox1"); }
    fw::Listbox& Bookmarks() { return *ControlNamed<fw::Listbox>("ListBox6"); }
    fw::Listbox& Labels() { return *ControlNamed<fw::Listbox>("ListBox7"); }
    fw::ProgressBar& Bar() { return *ControlNamed<fw::ProgressBar>("ProgressBar1"); }
    fw::StaticText& Status() { return *ControlNamed<fw::StaticText>("StaticText2"); }

    // Sets a settings row of any panel by key.
    void Set(std::string_view key, std::string_view value) {
        // Panels are searched from 2 to 5, and the first row whose key column equals key is set.
        // Only rows present at the call are seen.
        for (int n = 2; n <= 5; ++n) {
            PropertyListBox& panel = Panel(n);
            for (int row = 0; row < panel.ListCount(); ++row) {
                if (fw::Equals(panel.Cell(row, PropertyListBox::KeyColumn), key)) {
                    panel.SetProperty(key, value);
                    return;
                }
            }
        }
        // An unknown key throws, so a misspelled key fails the test instead of being passed over.
        throw std::logic_error("no settings row " + std::string(key));
    }
    // Rows follow CreateControls: 0 Title to 5 Producer, 6 CreationDate, 7 ModDate, 8 Trapped.
    // Column 1 holds the value.
    void SetInfo(int row, std::string_view value) { Info().SetCell(row, 1, value); }
    // The parameters come as type before value, but the row is stored like the standard rows: key
    // with colon, value, type, then "...".
    void AddInfo(std::string_view key, std::string_view type, std::string_view value) {
        Info().AddRow(std::vector<fw::String>{fw::String(key) + ":", fw::String(value), fw::String(type), "..."});
    }
    // Column 0 holds the level, column 17 the Open check box, and columns 18 to 20 the title, page
    // and y.
    void AddBookmark(int level, bool open, std::string_view title, std::string_view page, std::string_view y) {
        fw::Listbox& list = Bookmarks();
        list.AddRow(std::to_string(level));
        const int row = list.LastIndex();
        list.SetCellCheck(row, 17, open);
        list.SetCell(row, 18, title);
        list.SetCell(row, 19, page);
        list.SetCell(row, 20, y);
    }
    void AddLabel(std::string_view index, std::string_view type, std::string_view prefix, std::string_view start) {
        Labels().AddRow(std::vector<fw::String>{fw::String(index), fw::String(type), fw::String(prefix), fw::String(start)});
    }

    // Holds the latest mode given to SetRunMode.
    int currunmode = 0;
    std::vector<int> runModes;

protected:
    void Layout() override {
        ApplyAttributes({{"Title", "Workflow"}, {"Width", 497}, {"Height", 400}, {"Visible", true}});
        // A semaphore with one permit, so the first acquire succeeds without waiting.
        threadlock = fw::MakeRef<fw::Semaphore>(1);
    }
    void CreateControls() override {
        AddControl<fw::StaticText>("StaticText2", {{"Left", 60}, {"Top", 8}, {"Width", 300}, {"Height", 16}});
        AddControl<fw::ProgressBar>("ProgressBar1", {{"Left", 60}, {"Top", 28}, {"Width", 300}, {"Height", 12}});
        auto info = AddControl<fw::Listbox>("ListBox1", {{"ColumnCount", 4}});
        // The six text rows get type "s"; the two dates get "d" and Trapped gets "n".
        for (const char* label : {"Title:", "Author:", "Subject:", "Keywords:", "Creator:", "Producer:"})
            info->AddRow(std::vector<fw::String>{label, "", "s", "..."});
        info->AddRow(std::vector<fw::String>{"CreationDate:", "", "d", "..."});
        info->AddRow(std::vector<fw::String>{"ModDate:", "", "d", "..."});
        info->AddRow(std::vector<fw::String>{"Trapped:", "", "n", "..."});

        // Each panel's rows are added by its Open handler. Every row created with kind 4 also gets
        // a semicolon-separated menu list, and its default is one of the items on that list.
        auto io = AddPanel("ListBox2");
        io->Open = [io = io.Get()] {
            io->AddProperty("arun", "Autostart Workflow", 0, "", true);
            io->AddProperty("autorun", "Run workflow when opened:  ", 2, "0", true);
            io->AddProperty("div1", "Input File", 0, "", true);
            io->AddProperty("inputtype", "Open input files by:  ", 4, "Choosing manually", true);
            io->SetMenuList("inputtype", "Choosing manually;Watching folder");
            io->AddProperty("watchfldr", "Watch folder:  ", 1, "(none selected)", false);
            io->AddProperty("recursefldr", "Process subfolders:  ", 2, "0", true);
            io->AddProperty("afterproc", "After processing:  ", 4, "Do nothing with input file", true);
            io->SetMenuList("afterproc",
                            "Do nothing with input file;Delete input file;Rename input file;Move input file");
            io->AddProperty("afterfldr", "Move/rename to:  ", 3, "", false);
            io->AddProperty("div2", "Output File", 0, "", true);
            io->AddProperty("outputtype", "Save output to:  ", 4, "Ask for each file", true);
            io->SetMenuList("outputtype", "Ask for each file;Destination folder");
            io->AddProperty("outputfldr", "Destination folder:  ", 1, "(none selected)", false);
            io->AddProperty("hierfldr", "Mirror subfolder structure:   ", 2, "0", false);
            io->AddProperty("outputname", "Save as:  ", 3, "$F", true);
        };
        auto viewer = AddPanel("ListBox3");
        viewer->Open = [viewer = viewer.Get()] {
            viewer->AddProperty("pagedisp", "Page Display", 0, "", true);
            viewer->AddProperty("pagemode", "Page mode:   ", 4, "Normal", true);
            viewer->SetMenuList("pagemode", "Normal;Outlines;Thumbs;Fullscreen");
            viewer->AddProperty("nonfsmode", "Non-fullscreen page mode:   ", 4, "Normal", false);
            viewer->SetMenuList("nonfsmode", "Normal;Outlines;Thumbs");
            viewer->AddProperty("pagelayout", "Page layout:   ", 4, "Single", true);
            viewer->SetMenuList("pagelayout",
                                "Single;1 Column;2 Column (odd pages left);2 Column (odd pages right)");
            viewer->AddProperty("uidisp", "User Interface Elements", 0, "", true);
            // These six rows are labelled by their own keys and default to "0".
            for (const char* key : {"hidetb", "hidemb", "hidewui", "fitwin", "centwin", "openact"})
                viewer->AddProperty(key, key, 2, "0", true);
            viewer->AddProperty("oaction", "Open Action Settings", 0, "", false);
            viewer->AddProperty("oapage", "Open to page:   ", 3, "", false);
            viewer->AddProperty("oadest", "Destination:   ", 4, "Fit", false);
            viewer->SetMenuList("oadest", "Fit;FitH;FitV;FitR;FitB;FitBH;FitBV;XYZ");
            viewer->AddProperty("oaparam", "Parameters:   ", 3, "", false);
        };
        auto pages = AddPanel("ListBox4");
        pages->Open = [pages = pages.Get()] {
            pages->AddProperty("boundshdr", "Bounding Boxes", 0, "", true);
            // The five box rows start empty; ApplyFullWorkflow fills only cbox.
            for (const char* key : {"mbox", "cbox", "bbox", "tbox", "abox"}) pages->AddProperty(key, key, 3, "", true);
            pages->AddProperty("prheader", "Page Rotation", 0, "", true);
            pages->AddProperty("pagerot", "Rotate page (clockwise):   ", 4, "Don't Change", true);
            pages->SetMenuList("pagerot", "0;90;180;270;Don't Change");
        };
        auto presentation = AddPanel("ListBox5");
        presentation->Open = [presentation = presentation.Get()] {
            presentation->AddProperty("trans", "Transitions", 0, "", true);
            presentation->AddProperty("transtype", "Transition type:   ", 4, "Don't Change", true);
            presentation->SetMenuList(
                "transtype", "Split;Blinds;Box;Wipe;Dissolve;Glitter;Random;Replace;None (Remove);Don't Change");
            presentation->AddProperty("transdur", "Duration:   ", 3, "", false);
            presentation->AddProperty("dim", "Dimension:   ", 4, "Horizontal", false);
            presentation->SetMenuList("dim", "Horizontal;Vertical");
            presentation->AddProperty("mot", "Motion:   ", 4, "Inward", false);
            presentation->SetMenuList("mot", "Inward;Outward");
            presentation->AddProperty("dir", "Direction:   ", 4, "0", false);
            presentation->SetMenuList("dir", "0;90;180;270;315");
            presentation->AddProperty("tdur", "Transition Interval", 0, "", true);
            presentation->AddProperty("dur", "Time between slides:   ", 3, "", false);
        };
        // Of the 28 columns, AddBookmark fills column 0 and columns 17 to 20.
        auto bookmarks = AddControl<fw::Listbox>("ListBox6", {{"ColumnCount", 28}});
        bookmarks->SetColumnType(17, 2);  // the Open check box
        // ListBox7 is the only control that can be left out, through JobWindow("ListBox7").
        if (missing_ != "ListBox7") AddControl<fw::Listbox>("ListBox7", {{"ColumnCount", 4}});
    }

private:
    std::string missing_;
    // All four panels share one set of bounds and lie on top of each other.
    fw::Ref<PropertyListBox> AddPanel(std::string_view name) {
        return AddControl<PropertyListBox>(name, {{"Left", 8}, {"Top", 99}, {"Width", 481}, {"Height", 139}});
    }
};

// The fixed workflow of the job benchmark and the real-file tests: every step has work to do.
inline void ApplyFullWorkflow(JobWindow& window) {
    // Each Set throws if its key is not a row, so a change to the panel keys surfaces here first.
    window.Set("outputname", "$F");
    window.SetInfo(0, "Bench $f");
    window.SetInfo(1, "Quillark");
    // A value starting with "=", for the step that evaluates formulas.
    window.SetInfo(2, "=Uppercase(\"$f\")");
    window.AddInfo("Pages", "s", "$P pages");
    window.Set("pagemode", "Outlines");
    window.Set("openact", "1");
    window.Set("oapage", "1");
    window.Set("oadest", "Fit");
    window.AddBookmark(1, true, "Start", "1", "");
    // A non-ASCII title written as raw UTF-8 bytes.
    window.AddBookmark(2, true, "\xC3\x9C" "berblick", "1", "");
    window.AddBookmark(1, true, "End", "1", "");
    window.AddLabel("0", "roman (iv)", "", "1");
    window.AddLabel("1", "Decimal (123)", "P-", "1");
    // A value made only of $-variables, so it depends on the document read.
    window.Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt");
    // "90" and "Dissolve" are items of their rows' menu lists.
    window.Set("pagerot", "90");
    window.Set("transtype", "Dissolve");
    window.Set("transdur", "2");
}

// The application object of a job test: a log file in the given folder, preferences in memory.
class JobApp : public AppServices {
public:
    // Preferences live in a fresh in-memory store, and the log goes to the given file.
    explicit JobApp(const std::string& logPosixPath) {
        prefs = fw::MakeRef<PrefsManager>();
        logfile = fw::FolderItem::FromPosixPath(logPosixPath);
        namestring = "Quillark 1.0 (test)";
    }
    // These overrides do nothing, and start() and stop() return no picture.
    void OpenWorkflow(const fw::Ref<fw::FolderItem>&) override {}
    void CloseChildWindow(fw::Window*) override {}
    fw::Ref<fw::Picture> start() override { return nullptr; }
    fw::Ref<fw::Picture> stop() override { return nullptr; }
};

}  // namespace quillark::test
