// The rows of the four settings panels of a new window: keys, labels, types, values, enabled
// states, menus and help tags, which the job and the workflow file rely on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {
namespace {

// One expected panel row. menu holds the row's choices joined by semicolons and is empty for rows
// without a menu; help holds the row's help tag.
struct Row {
    const char* key;
    const char* label;
    int type;
    const char* value;
    bool enabled;
    const char* menu;
    const char* help;
};

void ExpectRows(PropertyListBox& list, const std::vector<Row>& rows) {
    // This is asserted rather than expected, so a wrong count stops the check before rows[i] is
    // read past its end.
    ASSERT_EQ(list.ListCount(), static_cast<int>(rows.size()));
    // Rows are compared by position, so each table must list rows in the panel's own order.
    for (int i = 0; i < list.ListCount(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(list.Cell(i, PropertyListBox::KeyColumn), row.key);
        EXPECT_EQ(list.Cell(i, PropertyListBox::LabelColumn), row.label);
        EXPECT_EQ(list.types[i], row.type);
        EXPECT_EQ(list.GetProperty(row.key), row.value);
        EXPECT_EQ(list.states[i], row.enabled);
        EXPECT_EQ(list.valLists[i], row.menu);
        EXPECT_EQ(list.helps[i], row.help);
    }
    // Each list is one row taller than its rows: for ListBox2, 13 rows at the 17-pixel row height
    // give 17 × 14 = 238.
    EXPECT_EQ(list.Height(), list.rowHeight * (list.ListCount() + 1));
}

// Members start in declaration order, so the session and the test app exist before the window is
// created; each test gets a new window.
class WorkflowPanelRowsTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    test::WorkflowTestApp app;
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
};

// One-letter aliases for the row types keep the tables below narrow.
constexpr int G = PropertyListBox::TypeGroup;
constexpr int R = PropertyListBox::TypeReadOnlyText;
constexpr int C = PropertyListBox::TypeCheckBox;
constexpr int T = PropertyListBox::TypeEditableText;
constexpr int M = PropertyListBox::TypeMenu;
// The help tag shared by the five bounding-box rows.
constexpr const char* kBoxHelp = "Parameters: left bottom right top";

TEST_F(WorkflowPanelRowsTest, InputAndOutput) {
    // Group rows (G) head each section and hold an empty value. Both folder rows, the move/rename
    // row and the mirror-subfolder row start disabled.
    ExpectRows(*window->ListBox2,
               {{"arun", "Autostart Workflow", G, "", true, "", ""},
                {"autorun", "Run workflow when opened:  ", C, "0", true, "", ""},
                {"div1", "Input File", G, "", true, "", ""},
                {"inputtype", "Open input files by:  ", M, "Choosing manually", true,
                 "Choosing manually;Watching folder", ""},
                {"watchfldr", "Watch folder:  ", R, "(none selected)", false, "", ""},
                {"recursefldr", "Process subfolders:  ", C, "0", true, "", ""},
                {"afterproc", "After processing:  ", M, "Do nothing with input file", true,
                 "Do nothing with input file;Delete input file;Rename input file;Move input file", ""},
                {"afterfldr", "Move/rename to:  ", T, "", false, "", ""},
                {"div2", "Output File", G, "", true, "", ""},
                {"outputtype", "Save output to:  ", M, "Ask for each file", true, "Ask for each file;Destination folder",
                 ""},
                {"outputfldr", "Destination folder:  ", R, "(none selected)", false, "", ""},
                {"hierfldr", "Mirror subfolder structure:   ", C, "0", false, "", ""},
                {"outputname", "Save as:  ", T, "$F", true, "", ""}});
    EXPECT_EQ(window->ListBox2->Height(), 238);
}

TEST_F(WorkflowPanelRowsTest, Viewer) {
    // Fifteen rows; the non-fullscreen mode row and the whole open-action group start disabled.
    ExpectRows(*window->ListBox3,
               {{"pagedisp", "Page Display", G, "", true, "", ""},
                {"pagemode", "Page mode:   ", M, "Normal", true, "Normal;Outlines;Thumbs;Fullscreen", ""},
                {"nonfsmode", "Non-fullscreen page mode:   ", M, "Normal", false, "Normal;Outlines;Thumbs", ""},
                {"pagelayout", "Page layout:   ", M, "Single", true,
                 "Single;1 Column;2 Column (odd pages left);2 Column (odd pages right)", ""},
                {"uidisp", "User Interface Elements", G, "", true, "", ""},
                {"hidetb", "Hide toolbar:   ", C, "0", true, "", ""},
                {"hidemb", "Hide menubar:   ", C, "0", true, "", ""},
                {"hidewui", "Hide window user interface:   ", C, "0", true, "", ""},
                {"fitwin", "Fit page to windows size:   ", C, "0", true, "", ""},
                {"centwin", "Center window:   ", C, "0", true, "", ""},
                {"openact", "OpenAction:   ", C, "0", true, "", ""},
                {"oaction", "Open Action Settings", G, "", false, "", ""},
                {"oapage", "Open to page:   ", T, "", false, "", ""},
                {"oadest", "Destination:   ", M, "Fit", false, "Fit;FitH;FitV;FitR;FitB;FitBH;FitBV;XYZ", ""},
                {"oaparam", "Parameters:   ", T, "", false, "", ""}});
}

TEST_F(WorkflowPanelRowsTest, PageSettings) {
    // Eight rows; the box rows take free text, and rotation is a menu whose default sits last.
    ExpectRows(*window->ListBox4, {{"boundshdr", "Bounding Boxes", G, "", true, "", ""},
                                   {"mbox", "MediaBox:   ", T, "", true, "", kBoxHelp},
                                   {"cbox", "CropBox:   ", T, "", true, "", kBoxHelp},
                                   {"bbox", "BleedBox:   ", T, "", true, "", kBoxHelp},
                                   {"tbox", "TrimBox:   ", T, "", true, "", kBoxHelp},
                                   {"abox", "ArtBox:   ", T, "", true, "", kBoxHelp},
                                   {"prheader", "Page Rotation", G, "", true, "", ""},
                                   {"pagerot", "Rotate page (clockwise):   ", M, "Don't Change", true,
                                    "0;90;180;270;Don't Change", ""}});
    // Nine row heights of 17 for eight rows.
    EXPECT_EQ(window->ListBox4->Height(), 153);
    // "Don't Change" is the fifth of five items, so the index here counts from 1.
    EXPECT_EQ(window->ListBox4->GetValueIndex("pagerot"), 5);
}

TEST_F(WorkflowPanelRowsTest, Presentation) {
    // Only the group rows and the transition type start enabled; dir is a menu row with value 0
    // and no items.
    ExpectRows(*window->ListBox5,
               {{"trans", "Transitions", G, "", true, "", ""},
                {"transtype", "Transition type:   ", M, "Don't Change", true,
                 "Split;Blinds;Box;Wipe;Dissolve;Glitter;Random;Replace;None (Remove);Don't Change", ""},
                {"transdur", "Duration:   ", T, "", false, "", ""},
                {"dim", "Dimension:   ", M, "Horizontal", false, "Horizontal;Vertical", ""},
                {"mot", "Motion:   ", M, "Inward", false, "Inward;Outward", ""},
                {"dir", "Direction:   ", M, "0", false, "", ""},
                {"tdur", "Transition Interval", G, "", true, "", ""},
                {"dur", "Time between slides:   ", T, "", false, "", ""}});
    // The job reads the second item as vertical, anything else as horizontal.
    EXPECT_EQ(window->ListBox5->GetValueIndex("dim"), 1);
}

// Filling the four panels while the window opens leaves the changed flag clear.
TEST_F(WorkflowPanelRowsTest, OpeningAWindowMarksNothingChanged) { EXPECT_FALSE(window->dataDirty); }

}  // namespace
}  // namespace quillark
