// A new workflow window as its stored form builds it: every named control in place with its
// stored state (which is run mode 0), the lists set up by their Open handlers, the page chooser
// and the disclosure triangle; and the run modes as SetRunMode shows them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "framework/ui/RectControl.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {
namespace {

// Each test builds a fresh window inside a headless session; the helpers look controls up by name
// or list the ones on screen.
class WorkflowWindowFormTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    test::WorkflowTestApp app;
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();

    // Returns the named control as a RectControl, the type that carries place, size and panel.
    fw::Ref<fw::RectControl> Rect(const char* name) const {
        return fw::RefCast<fw::RectControl>(window->FindControl(name));
    }
    // This walks the controls by index, so names come back in creation order and every expected
    // list must follow that order.
    std::vector<std::string> ShownControls() const {
        std::vector<std::string> shown;
        for (int i = 0; i < window->ControlCount(); ++i) {
            auto control = fw::RefCast<fw::RectControl>(window->ControlAt(i));
            // The null check skips controls that come back empty from the cast.
            if (control && control->IsShown()) shown.push_back(control->Name());
        }
        return shown;
    }
};

TEST_F(WorkflowWindowFormTest, EveryNamedControlHasItsStoredPlaceAndState) {
    // One stored control: its kind, bounds, flags and the page of tabpanel1 it sits on.
    struct Case {
        const char* name;
        fw::ControlKind kind;
        int left, top, width, height;
        bool enabled, visible;
        int page;  // -1: on the window itself
    };
    using K = fw::ControlKind;
    // The controls are listed in creation order. List heights are 17 times the row count plus one,
    // matching the panels test. Page numbers follow the chooser, so ListBox2 is on page 0 and
    // ListBox1 on page 1.
    const std::vector<Case> cases = {
        {"tabpanel1", K::PagePanel, 0, 91, 497, 309, true, true, -1},
        {"ListBox1", K::Listbox, 8, 99, 481, 275, true, true, 1},
        {"ListBox2", K::Listbox, 8, 99, 481, 17 * 14, true, true, 0},
        {"ListBox3", K::Listbox, 8, 99, 481, 17 * 16, true, true, 2},
        {"ListBox4", K::Listbox, 8, 99, 481, 17 * 9, true, true, 3},
        {"ListBox5", K::Listbox, 8, 99, 481, 17 * 9, true, true, 4},
        {"BevelButton1", K::BevelButton, 8, 375, 22, 22, true, true, 1},
        {"BevelButton3", K::BevelButton, 33, 375, 22, 22, false, true, 1},
        {"ListBox6", K::Listbox, 8, 99, 481, 275, true, true, 5},
        {"BevelButton5", K::BevelButton, 9, 375, 22, 22, true, true, 5},
        {"BevelButton6", K::BevelButton, 34, 375, 22, 22, false, true, 5},
        {"BevelButton7", K::BevelButton, 76, 375, 22, 22, false, true, 5},
        {"BevelButton8", K::BevelButton, 101, 375, 22, 22, false, true, 5},
        {"ListBox7", K::Listbox, 8, 99, 481, 275, true, true, 6},
        {"BevelButton9", K::BevelButton, 9, 375, 22, 22, true, true, 6},
        {"BevelButton10", K::BevelButton, 34, 375, 22, 22, false, true, 6},
        {"Separator2", K::Separator, 239, 75, 249, 4, true, true, -1},
        {"DisclosureTriangle1", K::DisclosureTriangle, 6, 46, 12, 12, true, true, -1},
        {"ProgressBar1", K::ProgressBar, 96, 14, 364, 12, true, false, -1},
        {"BevelButton2", K::BevelButton, 6, 2, 39, 39, false, true, -1},
        {"BevelButton4", K::BevelButton, 49, 2, 40, 39, false, true, -1},
        {"StaticText2", K::StaticText, 96, 31, 364, 27, true, true, -1},
        {"ChasingArrows1", K::ProgressWheel, 96, 12, 16, 16, true, false, -1},
        {"PopupMenu2", K::PopupMenu, 6, 67, 224, 20, true, true, -1},
    };
    // This starts below any index, so the first control passes the order check.
    int previousIndex = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = Rect(c.name);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->Kind(), c.kind);
        EXPECT_EQ(control->Left(), c.left);
        EXPECT_EQ(control->Top(), c.top);
        EXPECT_EQ(control->Width(), c.width);
        EXPECT_EQ(control->Height(), c.height);
        EXPECT_EQ(control->Enabled(), c.enabled);
        EXPECT_EQ(control->Visible(), c.visible);
        EXPECT_EQ(control->PanelIndex(), c.page);
        // A control has a parent panel exactly when it sits on a page.
        EXPECT_EQ(control->Panel() != nullptr, c.page >= 0);
        EXPECT_GT(control->Index(), previousIndex) << "creation order";
        previousIndex = control->Index();
    }
    // The four contextual menus are checked by name and kind only, with no bounds.
    for (const char* name : {"ContextualMenu1", "ContextualMenu2", "ContextualMenu3", "ContextualMenu4"}) {
        auto control = window->FindControl(name);
        ASSERT_TRUE(control) << name;
        EXPECT_EQ(control->Kind(), fw::ControlKind::ContextualMenu);
    }
    // 24 controls come from the table and four from the menus; the timers are not counted.
    EXPECT_EQ(window->ControlCount(), 28) << "28 controls and the two timers";
    ASSERT_TRUE(window->FindTimer("Timer1"));
    // Both timers start off; the run-mode test shows mode 2 turning Timer1 on and mode 3 turning
    // it off.
    EXPECT_EQ(window->Timer1->Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(window->Timer1->Period(), 1000);
    ASSERT_TRUE(window->FindTimer("Timer2"));
    EXPECT_EQ(window->Timer2->Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(window->Timer2->Period(), 250);
}

TEST_F(WorkflowWindowFormTest, ANewWindowIsStoppedOnItsFirstPage) {
    EXPECT_EQ(window->Title(), "Workflow");
    EXPECT_EQ(window->Width(), 497);
    EXPECT_EQ(window->Height(), 400);
    // Run mode 0 is the stopped state, which the status text below names.
    EXPECT_EQ(window->currunmode, 0);
    EXPECT_EQ(window->StaticText2->Text(), "Status: Stopped");
    EXPECT_TRUE(window->StaticText2->Bold());
    EXPECT_EQ(window->StaticText2->TextSize(), 10);
    EXPECT_TRUE(window->threadlock);
    // The lock starts at count 1, and a finished job must leave it there too.
    EXPECT_EQ(window->threadlock->Count(), 1);
    // standardWinHeight matches the opening height, and minWinHeight is the collapsed height that
    // the triangle test expects.
    EXPECT_EQ(window->standardWinHeight, 400);
    EXPECT_EQ(window->minWinHeight, 62);
    EXPECT_EQ(window->curDocCount, 0);
    EXPECT_EQ(window->overallDocCount, 0);
    EXPECT_EQ(window->sourcePath, "");
    EXPECT_EQ(window->destPath, "");
    EXPECT_EQ(window->inputDisposition, "");
    EXPECT_FALSE(window->dataDirty);
    EXPECT_FALSE(window->processingJob);
    // The tab panel and the page chooser both start on page 0.
    EXPECT_EQ(window->tabpanel1->Value(), 0);
    EXPECT_EQ(window->PopupMenu2->ListIndex(), 0);
    EXPECT_EQ(window->ProgressBar1->Maximum(), 100);
    // True means expanded, which matches the full height of 400.
    EXPECT_TRUE(window->DisclosureTriangle1->Value());
    // The icon settings on the run and stop buttons are part of the stored form.
    EXPECT_EQ(window->BevelButton2->IconAlign(), 6);
    EXPECT_EQ(window->BevelButton4->IconDY(), 2);
    // Only the settings of page 0 and the strip show.
    EXPECT_EQ(ShownControls(), (std::vector<std::string>{"tabpanel1", "ListBox2", "Separator2", "DisclosureTriangle1",
                                                         "BevelButton2", "BevelButton4", "StaticText2", "PopupMenu2"}));
}

TEST_F(WorkflowWindowFormTest, TheListsAreSetUpByTheirOpenHandlers) {
    fw::Listbox& info = *window->ListBox1;
    EXPECT_EQ(info.ColumnCount(), 4);
    // Four columns: label, value, a zero-width column holding a type letter, and a narrow column
    // of "...".
    EXPECT_EQ(info.ColumnWidths(), "30%,65%,0%,5%");
    EXPECT_EQ(info.SelectionType(), fw::Listbox::SelectionMultiple);
    EXPECT_FALSE(info.HasHeading());
    EXPECT_EQ(info.ColumnAlignment(0), fw::Listbox::AlignRight);
    EXPECT_EQ(info.ColumnType(1), fw::Listbox::TypeEditable);
    // Each standard entry with its type letter: s, d or n.
    const std::vector<std::pair<std::string, std::string>> standard = {
        {"Title:", "s"},    {"Author:", "s"},       {"Subject:", "s"}, {"Keywords:", "s"}, {"Creator:", "s"},
        {"Producer:", "s"}, {"CreationDate:", "d"}, {"ModDate:", "d"}, {"Trapped:", "n"}};
    ASSERT_EQ(info.ListCount(), 9);
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(info.Cell(row, 0), standard[row].first);
        EXPECT_EQ(info.Cell(row, 1), "");
        EXPECT_EQ(info.Cell(row, 2), standard[row].second);
        EXPECT_EQ(info.Cell(row, 3), "...");
    }

    fw::Listbox& bookmarks = *window->ListBox6;
    // Of 28 columns, only column 1 and columns 17 to 20 have a width; the rest are zero width.
    EXPECT_EQ(bookmarks.ColumnCount(), 28);
    EXPECT_EQ(bookmarks.ColumnWidths(), "0,12,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,40,250,100,50,0,0,0,0,0,0,0");
    EXPECT_TRUE(bookmarks.HasHeading());
    EXPECT_TRUE(bookmarks.EnableDragReorder());
    EXPECT_EQ(bookmarks.ListCount(), 0);
    // Columns 1 to 16 are headed by their own numbers, and column 0 has no heading.
    for (int column = 1; column <= 16; ++column) EXPECT_EQ(bookmarks.Heading(column), std::to_string(column));
    EXPECT_EQ(bookmarks.Heading(0), "");
    EXPECT_EQ(bookmarks.Heading(17), "Open");
    EXPECT_EQ(bookmarks.Heading(18), "Title");
    EXPECT_EQ(bookmarks.Heading(19), "Page");
    EXPECT_EQ(bookmarks.Heading(20), "Y");
    // Only Open is a checkbox; Title, Page and Y take typed edits.
    EXPECT_EQ(bookmarks.ColumnType(17), fw::Listbox::TypeCheckbox);
    for (int column : {18, 19, 20}) EXPECT_EQ(bookmarks.ColumnType(column), fw::Listbox::TypeEditable);
    for (int column : {0, 21, 27}) EXPECT_EQ(bookmarks.ColumnType(column), fw::Listbox::TypeNormal);
    EXPECT_EQ(bookmarks.ColumnAlignment(19), fw::Listbox::AlignRight);
    EXPECT_EQ(bookmarks.ColumnAlignment(20), fw::Listbox::AlignRight);

    fw::Listbox& labels = *window->ListBox7;
    // The page labels list has four drag-reorderable columns, and only the number type is not
    // editable.
    EXPECT_EQ(labels.ColumnCount(), 4);
    EXPECT_EQ(labels.ColumnWidths(), "15%,45%,25%,15%");
    EXPECT_TRUE(labels.EnableDragReorder());
    const std::vector<std::string> headings = {"Index", "Number Type", "Prefix", "Start"};
    for (int column = 0; column < 4; ++column) EXPECT_EQ(labels.Heading(column), headings[column]);
    EXPECT_EQ(labels.ColumnType(0), fw::Listbox::TypeEditable);
    EXPECT_EQ(labels.ColumnType(1), fw::Listbox::TypeNormal);
    EXPECT_EQ(labels.ColumnType(2), fw::Listbox::TypeEditable);
    EXPECT_EQ(labels.ColumnType(3), fw::Listbox::TypeEditable);
    EXPECT_EQ(labels.ColumnAlignment(0), fw::Listbox::AlignRight);
    EXPECT_EQ(labels.ColumnAlignment(1), fw::Listbox::AlignCenter);
    EXPECT_EQ(labels.ColumnAlignment(3), fw::Listbox::AlignRight);

    // Each settings list is bound to its own contextual menu, compared as references.
    EXPECT_EQ(window->ListBox2->myCMM, fw::Ref<fw::ContextualMenu>(window->ContextualMenu1));
    EXPECT_EQ(window->ListBox3->myCMM, fw::Ref<fw::ContextualMenu>(window->ContextualMenu2));
    EXPECT_EQ(window->ListBox4->myCMM, fw::Ref<fw::ContextualMenu>(window->ContextualMenu3));
    EXPECT_EQ(window->ListBox5->myCMM, fw::Ref<fw::ContextualMenu>(window->ContextualMenu4));
}

TEST_F(WorkflowWindowFormTest, ThePageChooserShowsOnePageAndItsControls) {
    fw::PopupMenu& chooser = *window->PopupMenu2;
    ASSERT_EQ(chooser.ListCount(), 7) << "the last carriage return adds no item";
    const std::vector<std::string> items = {"Workflow Settings",     "Info Dictionary Entries", "Viewer Preferences",
                                            "Page Settings",         "Presentation Settings",   "Bookmarks",
                                            "Page Labels"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(chooser.List(i), items[i]);

    // The controls of each page in creation order, indexed by page number.
    const std::vector<std::vector<std::string>> pageControls = {
        {"ListBox2"},
        {"ListBox1", "BevelButton1", "BevelButton3"},
        {"ListBox3"},
        {"ListBox4"},
        {"ListBox5"},
        {"ListBox6", "BevelButton5", "BevelButton6", "BevelButton7", "BevelButton8"},
        {"ListBox7", "BevelButton9", "BevelButton10"},
    };
    // This walks backwards from the last page, so each choice leaves a different page and the walk
    // ends on page 0, where the window started.
    for (int page = 6; page >= 0; --page) {
        SCOPED_TRACE(page);
        chooser.UserChoose(page);
        EXPECT_EQ(window->tabpanel1->Value(), page);
        std::vector<std::string> expected = {"tabpanel1"};
        // The expected order is tabpanel1, then the page's own controls, then the strip. That is
        // creation order, because the strip controls were made after every page control.
        expected.insert(expected.end(), pageControls[page].begin(), pageControls[page].end());
        for (const char* strip : {"Separator2", "DisclosureTriangle1", "BevelButton2", "BevelButton4", "StaticText2",
                                  "PopupMenu2"})
            expected.push_back(strip);
        EXPECT_EQ(ShownControls(), expected);
    }
}

TEST_F(WorkflowWindowFormTest, TheTriangleShrinksTheWindowToItsStripAndBack) {
    // Collapsing keeps the width and drops the height to minWinHeight.
    window->DisclosureTriangle1->UserToggle();
    EXPECT_EQ(window->Height(), 62);
    EXPECT_EQ(window->Width(), 497);
    window->DisclosureTriangle1->UserToggle();
    EXPECT_EQ(window->Height(), 400);
    EXPECT_EQ(window->ListBox6->Height(), 275) << "the bookmark list ends above its buttons again";
    // Expanding does not restore a height set by hand: after collapse and expand, the window is
    // 400 again, not 200.
    window->SetHeight(200);
    window->DisclosureTriangle1->UserToggle();
    window->DisclosureTriangle1->UserToggle();
    EXPECT_EQ(window->Height(), 400);
}

TEST_F(WorkflowWindowFormTest, ClosingTheWindowTakesItOutOfTheWindowMenuByIdentity) {
    // The raw pointer is taken before Close, so the recorded entry can be compared by address.
    fw::Window* closing = window.Get();
    window->Close();
    ASSERT_EQ(app.closedWindows.size(), 1u);
    EXPECT_EQ(app.closedWindows[0], closing);
}

// What each run mode shows, and what it leaves alone.
TEST_F(WorkflowWindowFormTest, EachRunModeSetsTheStripTheTimerAndTheSettings) {
    // wheel, bar, run and stop stand for ChasingArrows1, ProgressBar1 and the run and stop
    // buttons; settings says whether the settings lists and add buttons are enabled.
    struct Case {
        int mode;
        bool wheel, bar, run, stop;
        const char* status;
        int timerAfter;  // Timer1's mode, starting from repeating
        bool settings;
    };
    const std::vector<Case> cases = {
        {0, false, false, false, false, "Status: Stopped", fw::Timer::ModeMultiple, true},
        {1, false, false, true, false, "Status: Ready", fw::Timer::ModeMultiple, true},
        {2, true, false, false, true, "Watching the folder 'In' on the disk 'Computer'", fw::Timer::ModeMultiple, false},
        {3, false, true, false, true, "Processing...", fw::Timer::ModeOff, false},
    };
    // Mode 2's status reads this colon path for the folder name and the disk name, 'In' and
    // 'Computer'.
    window->sourcePath = "Computer:In:";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Timer1 and userstop are reset before each mode so each case starts the same way: only
        // mode 3 turns the timer off, and only mode 0 clears userstop.
        window->Timer1->SetMode(fw::Timer::ModeMultiple);
        window->userstop = true;
        window->SetRunMode(c.mode);
        EXPECT_EQ(window->currunmode, c.mode);
        EXPECT_EQ(window->ChasingArrows1->Visible(), c.wheel);
        EXPECT_EQ(window->ProgressBar1->Visible(), c.bar);
        EXPECT_EQ(window->BevelButton2->Enabled(), c.run);
        EXPECT_EQ(window->BevelButton4->Enabled(), c.stop);
        EXPECT_EQ(window->StaticText2->Text(), c.status);
        EXPECT_EQ(window->Timer1->Mode(), c.timerAfter);
        // The settings lists and the info and bookmark add buttons follow the case's settings
        // flag.
        for (const char* name : {"ListBox1", "ListBox2", "ListBox3", "ListBox4", "ListBox5", "ListBox6", "BevelButton1",
                                 "BevelButton5"})
            EXPECT_EQ(Rect(name)->Enabled(), c.settings) << name;
        EXPECT_TRUE(window->ListBox7->Enabled()) << "the page labels stay editable";
        EXPECT_TRUE(window->BevelButton9->Enabled());
        EXPECT_TRUE(window->PopupMenu2->Enabled());
        EXPECT_EQ(window->userstop, c.mode != 0);
    }
    // From off, mode 2 turns Timer1 on; the table cannot show this because every case starts with
    // the timer repeating.
    window->Timer1->SetMode(fw::Timer::ModeOff);
    window->SetRunMode(2);
    EXPECT_EQ(window->Timer1->Mode(), fw::Timer::ModeMultiple) << "only watching starts the poll";
}

TEST_F(WorkflowWindowFormTest, ARunModeOutsideZeroToThreeIsStoredAndChangesNothingElse) {
    // Mode 1 is set first, so the status and run button below show its state, left untouched by
    // mode 7.
    window->SetRunMode(1);
    window->SetRunMode(7);
    EXPECT_EQ(window->currunmode, 7);
    EXPECT_EQ(window->StaticText2->Text(), "Status: Ready");
    EXPECT_TRUE(window->BevelButton2->Enabled());
}

TEST_F(WorkflowWindowFormTest, TheMinusButtonsComeBackOnlyWithASelection) {
    fw::Listbox& info = *window->ListBox1;
    // ListBox1 already holds nine standard rows, so the added row is index 9; the bookmark row is
    // index 0.
    info.AddRow("Custom:");
    fw::Listbox& bookmarks = *window->ListBox6;
    bookmarks.AddRow("1");
    // The first pass has nothing selected; the second has both rows selected.
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        // A running job disables the minus buttons, and the selection changes below must not turn
        // them back on.
        window->SetRunMode(3);
        EXPECT_FALSE(window->BevelButton3->Enabled());
        info.SetSelected(9, selected);
        bookmarks.SetSelected(0, selected);
        EXPECT_FALSE(window->BevelButton3->Enabled()) << "the selection handler leaves them while a job runs";
        for (const char* name : {"BevelButton5", "BevelButton6", "BevelButton7", "BevelButton8"})
            EXPECT_FALSE(Rect(name)->Enabled()) << name << " would change rows under the job";
        // Back in mode 0, the info minus button and bookmark buttons 6 to 8 follow the selection,
        // while bookmark add button 5 is on either way.
        window->SetRunMode(0);
        EXPECT_EQ(window->BevelButton3->Enabled(), selected);
        EXPECT_TRUE(window->BevelButton5->Enabled());
        for (const char* name : {"BevelButton6", "BevelButton7", "BevelButton8"})
            EXPECT_EQ(Rect(name)->Enabled(), selected) << name;
        // Clears the selections so the next pass starts from none.
        info.SetSelected(9, false);
        bookmarks.SetSelected(0, false);
    }
}

TEST_F(WorkflowWindowFormTest, RunStartsWatchingOnlyWhenReadyAndStopGoesBackByTheWatchedFolder) {
    // A nonzero document count shows whether Run reset it.
    window->curDocCount = 5;
    // Run does nothing in modes 0, 2 and 3, even when its handler is called directly while the
    // button is disabled.
    for (int mode : {0, 2, 3}) {
        window->SetRunMode(mode);
        window->BevelButton2_Action();
        EXPECT_EQ(window->currunmode, mode);
    }
    EXPECT_EQ(window->curDocCount, 5);
    // With a watched folder set and mode 1, Run moves to watching and zeroes the document count.
    window->sourcePath = "Computer:In:";
    window->SetRunMode(1);
    window->BevelButton2_Action();
    EXPECT_EQ(window->currunmode, 2);
    EXPECT_EQ(window->curDocCount, 0);

    // While processingJob is true, setting userstop is Stop's only effect.
    window->processingJob = true;
    window->BevelButton4_Action();
    EXPECT_EQ(window->currunmode, 2) << "a running job is asked, not stopped";
    EXPECT_TRUE(window->userstop);
    window->processingJob = false;
    // With no job running, Stop falls back to Ready because a folder is still set, and Timer1
    // stops.
    window->BevelButton4_Action();
    EXPECT_EQ(window->currunmode, 1);
    EXPECT_EQ(window->Timer1->Mode(), fw::Timer::ModeOff);
    // Without a folder, Stop goes to mode 0 instead.
    window->sourcePath = "";
    window->BevelButton4_Action();
    EXPECT_EQ(window->currunmode, 0);
}

}  // namespace
}  // namespace quillark
