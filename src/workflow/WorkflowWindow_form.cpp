// The workflow window's stored form, as data: the window's attributes, then its controls in
// creation order (also the keyboard focus order), each with its stored values, then the wiring of
// every handler the window answers.
#include "workflow/WorkflowWindow.h"

#include "shared/AppServices.h"

namespace quillark {

namespace {

// Shared by the status text colour and the settings panels' stored colours.
const fw::Color kBlack = fw::RGB(0, 0, 0);

// Picture of a run-strip button; the application may have none to give (nil is fine).
fw::Ref<fw::Picture> StripPicture(bool runButton) {
    // When no AppServices is installed there is no picture, and the button is made without an
    // icon.
    AppServices* app = AppServices::Installed();
    if (!app) return nullptr;
    return runButton ? app->start() : app->stop();
}

}  // namespace

// Width equals MaxWidth and Height equals MaxHeight, and resizing is off, so the window stays at
// 497 by 400. The tab panel below fills that full width and the 309 points under the run strip.
void WorkflowWindow::Layout() {
    // Height 400, not 375: at 375 the +/- buttons of three pages (top 375) would lie below the
    // window's edge. The maximum follows, so the stored size is never held smaller.
    ApplyAttributes({{"Title", "Workflow"},
                     {"Width", 497},
                     {"Height", 400},
                     {"MinWidth", 470},
                     {"MinHeight", 68},
                     {"MaxWidth", 497},
                     {"MaxHeight", 400},
                     {"Frame", static_cast<int>(fw::WindowFrame::Document)},
                     {"Placement", static_cast<int>(fw::WindowPlacement::Default)},
                     {"CloseButton", true},
                     {"Resizeable", false},
                     {"LiveResize", false},
                     {"MaximizeButton", false},
                     {"MinimizeButton", false},
                     {"Visible", true},
                     {"FullScreen", false},
                     {"MenuBarVisible", true},
                     {"Composite", false},
                     {"HasBackColor", false},
                     {"BackColor", fw::RGB(255, 255, 255)},
                     {"MacProcID", 0}});
}

// The controls must exist before WireHandlers runs, since it dereferences every control pointer
// that _CreateControls0 sets.
void WorkflowWindow::CreateControls() {
    _CreateControls0();
    WireHandlers();
}

// Each page's control sits in tabpanel1 at top 99, just inside the panel's top of 91. PanelIndex
// chooses which of the seven pages shows it.
void WorkflowWindow::_CreateControls0() {
    // PanelCount 7 matches the seven entries of PopupMenu2. Value 0 starts on the same page as the
    // popup's ListIndex 0.
    tabpanel1 = AddControl<fw::PagePanel>(
        "tabpanel1", {{"Left", 0}, {"Top", 91}, {"Width", 497}, {"Height", 309}, {"PanelCount", 7}, {"Value", 0},
                      {"Enabled", true}, {"Visible", true}, {"LockLeft", true}, {"LockTop", true}});

    // The third of the four columns has width 0% and is never seen; the shown widths add up to
    // 100%.
    ListBox1 = AddControl<fw::Listbox>(
        "ListBox1", {{"InitialParent", "tabpanel1"}, {"PanelIndex", PageInfoEntries}, {"Left", 8}, {"Top", 99},
                     {"Width", 481}, {"Height", 275}, {"ColumnCount", 4}, {"ColumnWidths", "30%,65%,0%,5%"},
                     {"HasHeading", false}, {"ScrollBarVertical", true}, {"ScrollBarHorizontal", false},
                     {"SelectionType", fw::Listbox::SelectionMultiple}, {"EnableDrag", false},
                     {"EnableDragReorder", false}, {"Border", true}, {"GridLinesHorizontal", 0},
                     {"GridLinesVertical", 0}, {"DefaultRowHeight", -1}, {"UseFocusRing", false},
                     {"ColumnsResizable", false}, {"RequiresSelection", false}, {"Enabled", true},
                     {"Visible", true}, {"TextFont", "System"}, {"TextSize", 12}});

    // The four settings panels share their stored attributes; the control replaces its columns
    // and the Open handlers their heights.
    auto settingsPanel = [this](std::string_view name, int page, int height) {
        // Each settings panel is a PropertyListBox. It is created first and then handed to
        // AddControl, so the caller gets the typed reference back to store.
        auto list = fw::MakeRef<PropertyListBox>();
        AddControl(list, name,
                   {{"InitialParent", "tabpanel1"}, {"PanelIndex", page}, {"Left", 8}, {"Top", 99}, {"Width", 481},
                    {"Height", height}, {"ColumnCount", 2}, {"ColumnWidths", ""}, {"HasHeading", false},
                    {"ScrollBarVertical", false}, {"ScrollBarHorizontal", false},
                    {"SelectionType", fw::Listbox::SelectionSingle}, {"EnableDrag", false},
                    {"EnableDragReorder", false}, {"Border", true}, {"GridLinesHorizontal", 0},
                    {"GridLinesVertical", 0}, {"DefaultRowHeight", -1}, {"UseFocusRing", false},
                    {"ColumnsResizable", false}, {"RequiresSelection", false}, {"Enabled", true}, {"Visible", true},
                    {"TextFont", "System"}, {"TextSize", 12}, {"valColWidthIsPercent", false},
                    {"useFancyDisplay", false}, {"fancyDisplayColor", kBlack}, {"fancyBackColor", kBlack}});
        return list;
    };
    ListBox2 = settingsPanel("ListBox2", PageWorkflowSettings, 139);
    ListBox3 = settingsPanel("ListBox3", PageViewer, 139);
    ListBox4 = settingsPanel("ListBox4", PagePageSettings, 168);
    ListBox5 = settingsPanel("ListBox5", PagePresentation, 178);

    // Every page button is a 22 by 22 square at top 375 on its own page. Neighbours sit 25 points
    // apart, and the < and > pair is set off further to the right. Minus and level buttons start
    // disabled; ListBox6_Change enables the bookmark ones when a row is selected.
    auto pageButton = [this](std::string_view name, int page, int left, std::string_view caption, bool enabled,
                             int textSize) {
        return AddControl<fw::BevelButton>(
            name, {{"InitialParent", "tabpanel1"}, {"PanelIndex", page}, {"Left", left}, {"Top", 375},
                   {"Width", 22}, {"Height", 22}, {"Caption", caption}, {"ButtonType", 0}, {"Bevel", 0},
                   {"HasMenu", false}, {"Value", false}, {"CaptionAlign", 3}, {"CaptionPlacement", 1},
                   {"IconAlign", 0}, {"AcceptFocus", false}, {"Enabled", enabled}, {"Visible", true},
                   {"TextFont", "System"}, {"TextSize", textSize}});
    };
    BevelButton1 = pageButton("BevelButton1", PageInfoEntries, 8, "+", true, 12);
    BevelButton3 = pageButton("BevelButton3", PageInfoEntries, 33, "-", false, 12);

    // The widths are a comma list with one entry per column, and a 0 entry keeps a column but
    // gives it no width. HasHeading is on, so ListBox6_Open's headings show. EnableDragReorder
    // lets rows be moved, reported through ListBox6_DragReorderRows. Locking all four sides ties
    // the list's edges to the window.
    ListBox6 = AddControl<fw::Listbox>(
        "ListBox6", {{"InitialParent", "tabpanel1"}, {"PanelIndex", PageBookmarks}, {"Left", 8}, {"Top", 99},
                     {"Width", 481}, {"Height", 275}, {"ColumnCount", BookmarkColumnCount},
                     {"ColumnWidths", "0,12,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,40,250,100,50,0,0,0,0,0,0,0"},
                     {"HasHeading", true}, {"ScrollBarVertical", true}, {"ScrollBarHorizontal", true},
                     {"SelectionType", fw::Listbox::SelectionMultiple}, {"EnableDrag", false},
                     {"EnableDragReorder", true}, {"Border", true}, {"GridLinesHorizontal", 0},
                     {"GridLinesVertical", 0}, {"DefaultRowHeight", -1}, {"UseFocusRing", false},
                     {"ColumnsResizable", false}, {"RequiresSelection", false}, {"Enabled", true},
                     {"Visible", true}, {"TextFont", "System"}, {"TextSize", 0}, {"LockLeft", true},
                     {"LockTop", true}, {"LockRight", true}, {"LockBottom", true}});
    // + adds a bookmark row and - removes the selected ones. < and > start disabled and are
    // enabled together with - when a row is selected.
    BevelButton5 = pageButton("BevelButton5", PageBookmarks, 9, "+", true, 0);
    BevelButton6 = pageButton("BevelButton6", PageBookmarks, 34, "-", false, 0);
    BevelButton7 = pageButton("BevelButton7", PageBookmarks, 76, "<", false, 0);
    BevelButton8 = pageButton("BevelButton8", PageBookmarks, 101, ">", false, 0);

    // The four column widths are percentages that add up to 100, so no horizontal scroll bar is
    // needed.
    ListBox7 = AddControl<fw::Listbox>(
        "ListBox7", {{"InitialParent", "tabpanel1"}, {"PanelIndex", PagePageLabels}, {"Left", 8}, {"Top", 99},
                     {"Width", 481}, {"Height", 275}, {"ColumnCount", 4}, {"ColumnWidths", "15%,45%,25%,15%"},
                     {"HasHeading", true}, {"ScrollBarVertical", true}, {"ScrollBarHorizontal", false},
                     {"SelectionType", fw::Listbox::SelectionMultiple}, {"EnableDrag", false},
                     {"EnableDragReorder", true}, {"Border", true}, {"GridLinesHorizontal", 0},
                     {"GridLinesVertical", 0}, {"DefaultRowHeight", -1}, {"UseFocusRing", false},
                     {"ColumnsResizable", false}, {"RequiresSelection", false}, {"Enabled", true},
                     {"Visible", true}, {"TextFont", "System"}, {"TextSize", 0}});
    BevelButton9 = pageButton("BevelButton9", PagePageLabels, 9, "+", true, 0);
    BevelButton10 = pageButton("BevelButton10", PagePageLabels, 34, "-", false, 0);

    Separator2 = AddControl<fw::Separator>(
        "Separator2", {{"Left", 239}, {"Top", 75}, {"Width", 249}, {"Height", 4}, {"Enabled", true},
                       {"Visible", true}, {"LockLeft", true}, {"LockTop", true}, {"LockRight", true}});
    DisclosureTriangle1 = AddControl<fw::DisclosureTriangle>(
        "DisclosureTriangle1", {{"Left", 6}, {"Top", 46}, {"Width", 12}, {"Height", 12}, {"Value", true},
                                {"Facing", 0}, {"Enabled", true}, {"Visible", true}});
    // Starts hidden, at the strip's top right beside the run buttons.
    ProgressBar1 = AddControl<fw::ProgressBar>(
        "ProgressBar1", {{"Left", 96}, {"Top", 14}, {"Width", 364}, {"Height", 12}, {"Value", 0},
                         {"Maximum", 100}, {"Enabled", true}, {"Visible", false}});

    // The pictures go to the run-strip buttons before their other attributes.
    BevelButton2 = fw::MakeRef<fw::BevelButton>();
    BevelButton2->SetIcon(StripPicture(/*runButton*/ true));
    // Starts disabled. Event_EnableMenuItems enables the Run menu item only while this button is
    // enabled.
    AddControl(BevelButton2, "BevelButton2",
               {{"Left", 6}, {"Top", 2}, {"Width", 39}, {"Height", 39}, {"Caption", ""}, {"IconAlign", 6},
                {"IconDX", 2}, {"IconDY", 1}, {"ButtonType", 0}, {"Bevel", 0}, {"HasMenu", false},
                {"Value", false}, {"CaptionAlign", 3}, {"CaptionPlacement", 1}, {"AcceptFocus", false},
                {"Enabled", false}, {"Visible", true}});
    BevelButton4 = fw::MakeRef<fw::BevelButton>();
    BevelButton4->SetIcon(StripPicture(/*runButton*/ false));
    // Stop button: starts disabled, and the Stop menu item follows it in the same way.
    AddControl(BevelButton4, "BevelButton4",
               {{"Left", 49}, {"Top", 2}, {"Width", 40}, {"Height", 39}, {"Caption", ""}, {"IconAlign", 6},
                {"IconDX", 2}, {"IconDY", 2}, {"ButtonType", 0}, {"Bevel", 0}, {"HasMenu", false},
                {"Value", false}, {"CaptionAlign", 3}, {"CaptionPlacement", 1}, {"AcceptFocus", false},
                {"Enabled", false}, {"Visible", true}});

    // Status text at the same left and width as ProgressBar1, starting at "Stopped" to match the
    // disabled run buttons.
    StaticText2 = AddControl<fw::StaticText>(
        "StaticText2", {{"Left", 96}, {"Top", 31}, {"Width", 364}, {"Height", 27}, {"Text", "Status: Stopped"},
                        {"TextFont", "System"}, {"TextSize", 10}, {"Bold", true}, {"TextAlign", 0},
                        {"TextColor", kBlack}, {"Multiline", true}, {"Enabled", true}, {"Visible", true}});
    // Shares its left edge with ProgressBar1 and StaticText2, and is hidden like the progress bar.
    ChasingArrows1 = AddControl<fw::ProgressWheel>(
        "ChasingArrows1", {{"Left", 96}, {"Top", 12}, {"Width", 16}, {"Height", 16}, {"Enabled", true},
                           {"Visible", false}});
    // Both timers start off; the period, 1000 ms here and 250 ms for Timer2, applies only once a
    // timer is switched on.
    Timer1 = AddTimer("Timer1", {{"Mode", fw::Timer::ModeOff}, {"Period", 1000}});
    // Each page name ends with a \r, giving seven items in the same order as the pages they name.
    PopupMenu2 = AddControl<fw::PopupMenu>(
        "PopupMenu2", {{"Left", 6}, {"Top", 67}, {"Width", 224}, {"Height", 20},
                       {"InitialValue",
                        "Workflow Settings\rInfo Dictionary Entries\rViewer Preferences\rPage Settings\r"
                        "Presentation Settings\rBookmarks\rPage Labels\r"},
                       {"ListIndex", 0}, {"TextFont", "System"}, {"TextSize", 12}, {"Enabled", true},
                       {"Visible", true}});
    // The contextual menus have no position or size; they appear only when opened.
    ContextualMenu1 = AddControl<fw::ContextualMenu>("ContextualMenu1", {{"UseMacCMM", false}});
    ContextualMenu2 = AddControl<fw::ContextualMenu>("ContextualMenu2", {{"UseMacCMM", false}});
    ContextualMenu3 = AddControl<fw::ContextualMenu>("ContextualMenu3", {{"UseMacCMM", false}});
    ContextualMenu4 = AddControl<fw::ContextualMenu>("ContextualMenu4", {{"UseMacCMM", false}});
    Timer2 = AddTimer("Timer2", {{"Mode", fw::Timer::ModeOff}, {"Period", 250}});
}

// Every lambda captures this and forwards to the window's member of the same name. Separator2,
// ProgressBar1, StaticText2 and ChasingArrows1 get no handler. The timers take theirs through
// SetAction rather than by assignment.
void WorkflowWindow::WireHandlers() {
    ListBox1->CellClick = [this](int row, int column, int x, int y) { return ListBox1_CellClick(row, column, x, y); };
    ListBox1->DoubleClick = [this] { ListBox1_DoubleClick(); };
    ListBox1->CellAction = [this](int row, int column) { ListBox1_CellAction(row, column); };
    ListBox1->Open = [this] { ListBox1_Open(); };
    ListBox1->Change = [this] { ListBox1_Change(); };

    ListBox2->CellTextChange = [this](int row, int column) { ListBox2_CellTextChange(row, column); };
    // Only ListBox2 has an EditProperty hook, and its bool result is passed straight back to the
    // panel.
    ListBox2->EditProperty = [this](const fw::String& key) { return ListBox2_EditProperty(key); };
    ListBox2->Open = [this] { ListBox2_Open(); };
    ListBox2->PropertyChanged = [this](const fw::String& key, const fw::String& value) {
        ListBox2_PropertyChanged(key, value);
    };
    ListBox3->CellTextChange = [this](int row, int column) { ListBox3_CellTextChange(row, column); };
    ListBox3->Open = [this] { ListBox3_Open(); };
    ListBox3->PropertyChanged = [this](const fw::String& key, const fw::String& value) {
        ListBox3_PropertyChanged(key, value);
    };
    ListBox4->CellTextChange = [this](int row, int column) { ListBox4_CellTextChange(row, column); };
    ListBox4->Open = [this] { ListBox4_Open(); };
    ListBox4->PropertyChanged = [this](const fw::String& key, const fw::String& value) {
        ListBox4_PropertyChanged(key, value);
    };
    ListBox5->CellTextChange = [this](int row, int column) { ListBox5_CellTextChange(row, column); };
    ListBox5->Open = [this] { ListBox5_Open(); };
    ListBox5->PropertyChanged = [this](const fw::String& key, const fw::String& value) {
        ListBox5_PropertyChanged(key, value);
    };

    BevelButton1->Action = [this] { BevelButton1_Action(); };
    BevelButton3->Action = [this] { BevelButton3_Action(); };

    ListBox6->Open = [this] { ListBox6_Open(); };
    ListBox6->Change = [this] { ListBox6_Change(); };
    // Returning true here is what keeps a header click from sorting the bookmarks, as
    // ListBox6_HeaderPressed always does.
    ListBox6->HeaderPressed = [this](int column) { return ListBox6_HeaderPressed(column); };
    // This handler draws the selection highlight and the bookmark tree's triangles and lines in
    // each cell.
    ListBox6->CellBackgroundPaint = [this](const fw::Ref<fw::Graphics>& g, int row, int column) {
        return ListBox6_CellBackgroundPaint(g, row, column);
    };
    ListBox6->CellClick = [this](int row, int column, int x, int y) { return ListBox6_CellClick(row, column, x, y); };
    ListBox6->KeyDown = [this](const fw::String& key) { return ListBox6_KeyDown(key); };
    // The drop position and parent row are passed through unchanged, and the bool result goes back
    // to the list.
    ListBox6->DragReorderRows = [this](int newPosition, int parentRow) {
        return ListBox6_DragReorderRows(newPosition, parentRow);
    };
    ListBox6->CellGotFocus = [this](int row, int column) { ListBox6_CellGotFocus(row, column); };
    ListBox6->CellTextChange = [this](int row, int column) { ListBox6_CellTextChange(row, column); };
    ListBox6->CellAction = [this](int row, int column) { ListBox6_CellAction(row, column); };
    BevelButton5->Action = [this] { BevelButton5_Action(); };
    BevelButton6->Action = [this] { BevelButton6_Action(); };
    BevelButton7->Action = [this] { BevelButton7_Action(); };
    BevelButton8->Action = [this] { BevelButton8_Action(); };

    ListBox7->Open = [this] { ListBox7_Open(); };
    ListBox7->CellClick = [this](int row, int column, int x, int y) { return ListBox7_CellClick(row, column, x, y); };
    ListBox7->Change = [this] { ListBox7_Change(); };
    ListBox7->HeaderPressed = [this](int column) { return ListBox7_HeaderPressed(column); };
    ListBox7->CellGotFocus = [this](int row, int column) { ListBox7_CellGotFocus(row, column); };
    ListBox7->KeyDown = [this](const fw::String& key) { return ListBox7_KeyDown(key); };
    ListBox7->CellTextChange = [this](int row, int column) { ListBox7_CellTextChange(row, column); };
    ListBox7->DragReorderRows = [this](int newPosition, int parentRow) {
        return ListBox7_DragReorderRows(newPosition, parentRow);
    };
    BevelButton9->Action = [this] { BevelButton9_Action(); };
    BevelButton10->Action = [this] { BevelButton10_Action(); };

    DisclosureTriangle1->Action = [this] { DisclosureTriangle1_Action(); };
    BevelButton2->Action = [this] { BevelButton2_Action(); };
    BevelButton4->Action = [this] { BevelButton4_Action(); };
    Timer1->SetAction([this] { Timer1_Action(); });
    PopupMenu2->Change = [this] { PopupMenu2_Change(); };
    ContextualMenu1->Action = [this](const fw::String& item) { ContextualMenu1_Action(item); };
    ContextualMenu2->Action = [this](const fw::String& item) { ContextualMenu2_Action(item); };
    ContextualMenu3->Action = [this](const fw::String& item) { ContextualMenu3_Action(item); };
    ContextualMenu4->Action = [this](const fw::String& item) { ContextualMenu4_Action(item); };
    Timer2->SetAction([this] { Timer2_Action(); });
}

}  // namespace quillark
