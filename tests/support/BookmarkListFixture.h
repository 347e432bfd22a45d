// A workflow window on its bookmark page, with rows set up as a workflow file would leave them
// (level texts straight into column 0) and read back as one text of levels, "1,2,2".
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark::test {

class BookmarkListFixture : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    fw::ScriptedUser& user = session.User();
    WorkflowTestApp app;
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();
    fw::Listbox& list = *window->ListBox6;

    BookmarkListFixture() { window->PopupMenu2->UserChoose(WorkflowWindow::PageBookmarks); }

    // One row per level text, titled "B0", "B1", ...; nothing selected, the workflow unchanged.
    void SetLevels(const std::vector<std::string>& levels) {
        list.DeleteAllRows();
        for (const std::string& level : levels) {
            const int row = list.ListCount();
            list.AddRow(level);
            list.SetCell(row, WorkflowWindow::BookmarkTitleColumn, "B" + std::to_string(row));
            list.SetCell(row, WorkflowWindow::BookmarkPageColumn, std::to_string(row + 1));
            list.SetCell(row, WorkflowWindow::BookmarkYColumn, "null");
        }
        window->dataDirty = false;
    }
    void Select(const std::vector<int>& rows) {
        for (int row : rows) list.SetSelected(row, true);
    }
    // What the window drew in a cell, without the list's own text.
    std::vector<fw::Graphics::Call> Drawn(int row, int column) {
        const fw::Ref<fw::Graphics> g = list.PaintCell(row, column);
        std::vector<fw::Graphics::Call> calls;
        for (const auto& call : g->Calls())
            if (call.op != fw::Graphics::Op::DrawString) calls.push_back(call);
        return calls;
    }
    std::string Levels() const { return Column(WorkflowWindow::BookmarkLevelColumn); }
    std::string Titles() const { return Column(WorkflowWindow::BookmarkTitleColumn); }
    std::string Column(int column) const {
        std::string text;
        for (int row = 0; row < list.ListCount(); ++row) text += (row ? "," : "") + list.Cell(row, column);
        return text;
    }
};

}  // namespace quillark::test
