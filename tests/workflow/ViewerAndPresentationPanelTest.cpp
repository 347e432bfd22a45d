// The enabling rules of the viewer, page settings and presentation panels: the non-full-screen
// mode, the open-action group and its parameter row, the transition style's rows and direction
// menus; and that every change of these panels is an unsaved change.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark {
namespace {

// Members are built in declaration order, so the session and app exist before the window is
// created, and the three panel references bind only after it. Each reference names a panel by the
// list box that holds it, so the tests read the panels' rows without searching the window.
class PanelRulesTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    test::WorkflowTestApp app;
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
    PropertyListBox& viewer = *window->ListBox3;
    PropertyListBox& pages = *window->ListBox4;
    PropertyListBox& presentation = *window->ListBox5;

    // Scans the rows from the top and compares each key-column cell with the key given. The first
    // match wins, and -1 comes back when no row matches.
    static int Row(PropertyListBox& list, const char* key) {
        for (int row = 0; row < list.ListCount(); ++row)
            if (fw::Equals(list.Cell(row, PropertyListBox::KeyColumn), key)) return row;
        return -1;
    }
    // Only the shown page takes clicks and keys.
    void ShowPageOf(PropertyListBox& list) { window->PopupMenu2->UserChoose(list.PanelIndex()); }
    // Enabled, Help and Menu read the panel's per-row arrays at the index that Row finds, so they
    // show what the panel's rules last stored for that row. Menu gives the row's choice list as
    // one string with the items separated by semicolons, as the transition tests compare it.
    static bool Enabled(PropertyListBox& list, const char* key) { return list.states[Row(list, key)]; }
    static std::string Help(PropertyListBox& list, const char* key) { return list.helps[Row(list, key)]; }
    static std::string Menu(PropertyListBox& list, const char* key) { return list.valLists[Row(list, key)]; }
};

TEST_F(PanelRulesTest, OnlyFullScreenEnablesTheNonFullScreenModeWhichKeepsItsValue) {
    // nonfsmode is given Thumbs while it is enabled. Each other page mode then disables it, and
    // the last check shows that the value outlived all three.
    viewer.SetProperty("pagemode", "Fullscreen");
    EXPECT_TRUE(Enabled(viewer, "nonfsmode"));
    viewer.SetProperty("nonfsmode", "Thumbs");
    for (const char* mode : {"Normal", "Outlines", "Thumbs"}) {
        viewer.SetProperty("pagemode", mode);
        EXPECT_FALSE(Enabled(viewer, "nonfsmode")) << mode;
    }
    viewer.SetProperty("pagemode", "fullscreen");
    EXPECT_TRUE(Enabled(viewer, "nonfsmode")) << "values compare without case";
    EXPECT_EQ(viewer.GetProperty("nonfsmode"), "Thumbs");
}

TEST_F(PanelRulesTest, TheOpenActionBoxSwitchesItsGroupButNotItsHeader) {
    // The destination starts out as one that takes no parameters, so switching the group on
    // enables the parameter row for every key except oaparam, and oaction stays disabled in either
    // state.
    viewer.SetBooleanProperty("openact", true);
    EXPECT_TRUE(Enabled(viewer, "oapage"));
    EXPECT_TRUE(Enabled(viewer, "oadest"));
    EXPECT_FALSE(Enabled(viewer, "oaparam")) << "Fit takes no parameters";
    EXPECT_EQ(viewer.GetProperty("oaparam"), "");
    EXPECT_EQ(Help(viewer, "oaparam"), "Parameters: (none)");
    EXPECT_FALSE(Enabled(viewer, "oaction"));

    viewer.SetProperty("oapage", "3");
    viewer.SetProperty("oadest", "XYZ");
    viewer.SetProperty("oaparam", "0 700 1.5");
    viewer.SetBooleanProperty("openact", false);
    for (const char* key : {"oaction", "oapage", "oadest", "oaparam"}) EXPECT_FALSE(Enabled(viewer, key)) << key;
    // Switching the box back on restores the values typed before. Because the destination is now
    // XYZ, the parameter row comes back enabled as well.
    viewer.SetBooleanProperty("openact", true);
    EXPECT_EQ(viewer.GetProperty("oapage"), "3");
    EXPECT_EQ(viewer.GetProperty("oadest"), "XYZ");
    EXPECT_EQ(viewer.GetProperty("oaparam"), "0 700 1.5");
    EXPECT_TRUE(Enabled(viewer, "oaparam"));
}

TEST_F(PanelRulesTest, TheDestinationDecidesTheParameterRow) {
    struct Case {
        const char* destination;
        bool enabled;
        const char* help;
    };
    const std::vector<Case> cases = {
        {"FitH", true, "Parameters: top"},
        {"FitV", true, "Parameters: left"},
        {"FitR", true, "Parameters: left bottom right top"},
        {"FitBH", true, "Parameters: top"},
        {"fitbh", true, "Parameters: top"},
        {"FitBV", true, "Parameters: left"},
        {"XYZ", true, "Parameters: left top zoom"},
        {"Fit", false, "Parameters: (none)"},
        {"FitB", false, "Parameters: (none)"},
        {"", false, "Parameters: (none)"},
        {"Zoom", false, "Parameters: (none)"},
    };
    viewer.SetBooleanProperty("openact", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        // Each case starts from XYZ with a value, so the row is enabled and filled before the
        // destination changes. A disabled case therefore shows that the change cleared the value:
        // Fit empties it, while FitH keeps 1 2 3. Lower-case fitbh matches like FitBH, and the
        // empty string and Zoom count as destinations without parameters.
        viewer.SetProperty("oadest", "XYZ");
        viewer.SetProperty("oaparam", "1 2 3");
        viewer.SetProperty("oadest", c.destination);
        EXPECT_EQ(Enabled(viewer, "oaparam"), c.enabled);
        EXPECT_EQ(Help(viewer, "oaparam"), c.help);
        EXPECT_EQ(viewer.GetProperty("oaparam"), c.enabled ? "1 2 3" : "");
    }
}

TEST_F(PanelRulesTest, TheTransitionStyleEnablesItsOptions) {
    struct Case {
        const char* style;
        bool dim, mot, dir, timed;
        const char* directions;  // the dir menu afterwards
    };
    // Each case starts from "Random", whose menu holds every direction.
    const std::vector<Case> cases = {
        {"Split", true, true, false, true, "0;90;180;270;315"},
        {"Blinds", true, false, false, true, "0;90;180;270;315"},
        {"Box", false, true, false, true, "0;90;180;270;315"},
        {"Wipe", false, false, true, true, "0;90;180;270"},
        {"Dissolve", false, false, false, true, "0;90;180;270;315"},
        {"Glitter", false, false, true, true, "0;270;315"},
        {"Random", true, true, true, true, "0;90;180;270;315"},
        {"Replace", false, false, false, true, "0;90;180;270;315"},
        {"None (Remove)", false, false, false, false, "0;90;180;270;315"},
        {"Don't Change", false, false, false, false, "0;90;180;270;315"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Random's menu holds every direction. Styles that disable dir leave the menu as it was,
        // which is why only Wipe and Glitter show a shorter list here.
        presentation.SetProperty("transtype", "Random");
        presentation.SetProperty("transtype", c.style);
        EXPECT_EQ(Enabled(presentation, "dim"), c.dim);
        EXPECT_EQ(Enabled(presentation, "mot"), c.mot);
        EXPECT_EQ(Enabled(presentation, "dir"), c.dir);
        // transdur and dur share one flag, which only the two styles that remove or keep the
        // transition turn off.
        EXPECT_EQ(Enabled(presentation, "transdur"), c.timed);
        EXPECT_EQ(Enabled(presentation, "dur"), c.timed);
        EXPECT_EQ(Menu(presentation, "dir"), c.directions);
    }
}

TEST_F(PanelRulesTest, ADirectionTheNewMenuLacksBecomesZero) {
    struct Case {
        const char* before;
        const char* style;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"315", "Wipe", "0"},   {"270", "Wipe", "270"},    {"90", "Glitter", "0"},  {"180", "Glitter", "0"},
        {"315", "Glitter", "315"}, {"315", "Random", "315"}, {"180", "Random", "180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.style);
        // The style is not reset between cases, so each dir is set under the previous case's
        // style. Only the new style's menu decides the result: 180 followed by Glitter, whose menu
        // is 0;270;315, gives 0, and 315 stays 315.
        presentation.SetProperty("dir", c.before);
        presentation.SetProperty("transtype", c.style);
        EXPECT_EQ(presentation.GetProperty("dir"), c.after);
    }
}

TEST_F(PanelRulesTest, AStyleOutsideTheMenuLeavesTheOptionsAndTimesTheTransition) {
    presentation.SetProperty("transtype", "Wipe");
    presentation.SetProperty("dur", "4");
    // Split disables dir, so the menu set by Wipe is still the one shown.
    presentation.SetProperty("transtype", "Split");
    EXPECT_FALSE(Enabled(presentation, "dir"));
    EXPECT_EQ(Menu(presentation, "dir"), "0;90;180;270") << "keeps its last menu";
    // Fly is not a menu item, yet it enables every option except the direction and leaves the
    // transition timed.
    presentation.SetProperty("transtype", "Fly");
    EXPECT_TRUE(Enabled(presentation, "dim"));
    EXPECT_TRUE(Enabled(presentation, "mot"));
    EXPECT_FALSE(Enabled(presentation, "dir"));
    EXPECT_TRUE(Enabled(presentation, "transdur"));
    EXPECT_TRUE(Enabled(presentation, "dur"));
    presentation.SetProperty("transtype", "None (Remove)");
    EXPECT_EQ(presentation.GetProperty("dur"), "4") << "disabling never clears";
}

TEST_F(PanelRulesTest, EveryChangeOrKeyStrokeInAPanelIsAnUnsavedChange) {
    struct Case {
        PropertyListBox* list;
        const char* key;
        const char* value;
    };
    const std::vector<Case> cases = {
        {&viewer, "hidetb", "1"},      {&viewer, "oapage", "2"},     {&pages, "mbox", "0 0 612 792"},
        {&pages, "pagerot", "90"},     {&presentation, "dur", "3"},  {&presentation, "mot", "Outward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        window->dataDirty = false;
        c.list->SetProperty(c.key, c.value);
        EXPECT_TRUE(window->dataDirty);
    }
    for (PropertyListBox* list : {&viewer, &pages, &presentation}) {
        const int row = list == &viewer ? Row(viewer, "oapage") : list == &pages ? Row(pages, "cbox")
                                                                                  : Row(presentation, "transdur");
        ShowPageOf(*list);
        // The row is enabled by its key before the edit, whatever the panel's rules made of it, so
        // the edit cannot be refused as a disabled row.
        list->SetState(list->Cell(row, PropertyListBox::KeyColumn), true);
        list->EditCell(row, PropertyListBox::ValueColumn);
        // Clearing the flag after EditCell leaves the key stroke, not the opening of the editor,
        // as the change under test. CancelEdit then closes the editor before the next panel's edit
        // starts.
        window->dataDirty = false;
        list->UserType("7");
        EXPECT_TRUE(window->dataDirty) << "at the first key stroke, before the edit ends";
        list->CancelEdit();
    }
}

TEST_F(PanelRulesTest, MenuChoicesComeBackThroughEachPanelsOwnMenu) {
    struct Case {
        PropertyListBox* list;
        const char* key;
        const char* item;
    };
    const std::vector<Case> cases = {
        {&viewer, "pagelayout", "1 Column"},
        {&pages, "pagerot", "270"},
        {&presentation, "transtype", "Box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ShowPageOf(*c.list);
        // The menu answer is queued before the click, so the menu the click opens takes it.
        session.User().ChooseFromMenu(c.item);
        // Aims at the vertical middle of the key's row, one pixel below the top edge: row 2 with a
        // row height of 20 gives 1 + 40 + 10 = 51.
        const int y = 1 + Row(*c.list, c.key) * c.list->rowHeight + c.list->rowHeight / 2;
        c.list->UserMouseDown(300, y);
        c.list->UserMouseUp(300, y);
        EXPECT_EQ(c.list->GetProperty(c.key), c.item);
    }
}

}  // namespace
}  // namespace quillark
