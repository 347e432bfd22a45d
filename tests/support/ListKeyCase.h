// A row of the Return/Tab tables of the bookmark and page-label lists: the cell the window
// remembers, a key, and what the list must look like after the window's KeyDown handler.
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include "framework/text/Text.h"
#include "framework/ui/Listbox.h"

namespace quillark::test {

struct ListKeyCase {
    const char* name;
    int row, column;  // the recorded cell
    int key;
    bool handled;
    int rowsAfter;
    int openRow, openColumn;  // -1: no editor
};

// Checks one case after `keyDown` (the handler, given the key's text) ran; leaves no editor open.
template <typename KeyDown>
void ExpectKeyCase(fw::Listbox& list, const ListKeyCase& c, KeyDown keyDown) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyDown(fw::Chr(c.key)), c.handled);
    EXPECT_EQ(list.ListCount(), c.rowsAfter);
    EXPECT_EQ(list.ActiveCell() ? list.EditRow() : -1, c.openRow);
    EXPECT_EQ(list.ActiveCell() ? list.EditColumn() : -1, c.openColumn);
    if (list.ActiveCell()) { EXPECT_EQ(list.ActiveCell()->SelText(), list.Cell(c.openRow, c.openColumn)); }
    list.CancelEdit();
}

}  // namespace quillark::test
