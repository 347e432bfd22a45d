// Writes a workflow window's settings as a workflow file: the header "Quillark", then one flag or
// "Keyword=value" line per setting, in a fixed order, read straight from the window's controls.
// Lines end in LF; a line end inside a value is written as a blank, since the format has no
// escape for it.
#pragma once

#include <string_view>
#include <vector>

#include "framework/core/Ref.h"
#include "framework/files/FolderItem.h"
#include "framework/text/Text.h"

namespace quillark {

class WorkflowWindow;

class WorkflowFileWriter {
public:
    explicit WorkflowFileWriter(WorkflowWindow& window) : window_(window) {}

    // The file's lines, without their ends. Yields once per list row.
    std::vector<fw::String> Lines();
    // Writes the lines to a new file that replaces `file` only once complete; false (and the old
    // file untouched) when anything failed.
    bool Save(const fw::Ref<fw::FolderItem>& file);

    // The code of a page-label style; "?" for a text that is none of the styles, which the reader
    // turns back into an empty style cell.
    static fw::String PageLabelStyleCode(std::string_view style);
    // The text with each line end (CR LF, CR or LF) turned into one blank.
    static fw::String WithoutLineEnds(std::string_view text);

private:
    WorkflowWindow& window_;
};

}  // namespace quillark
