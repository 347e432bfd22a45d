// Reads a workflow file into a workflow window. Grammar: the first line is the header
// ("Quillark", "LumenFolio" or "Lumen Folio", any letter case); every later line is
//     KEYWORD            a flag (its whole text is also its value), or
//     KEYWORD=value      the value running from the first "=" to the line's end, untrimmed.
// Keywords match whole and without regard to case. Lines end in CR, LF or CR LF; a UTF-8 byte
// order mark before the header is dropped. InfoDictKey's fields are cut at single blanks, the
// last taking the rest of the line; Bookmark's and Pagelabel's come in either form of
// ListLineFields. Each setting goes
// through the panels' own setters, so their rules run as after an edit.
#pragma once

#include <functional>
#include <string_view>

#include "framework/files/TextInputStream.h"
#include "framework/text/Text.h"

namespace quillark {

class WorkflowWindow;

class WorkflowFileReader {
public:
    enum class Question { IncorrectFileFormat, UnknownKeyword };
    // Asked at most once each per file; false means the user answered "No": reading stops.
    using Ask = std::function<bool(Question question, const fw::String& keyword)>;

    // Hostile files may not grow the lists without bound; a real workflow is far below this.
    static constexpr int MaxListRows = 20000;

    WorkflowFileReader(WorkflowWindow& window, Ask ask) : window_(window), ask_(std::move(ask)) {}

    // Reads the stream to its end, or until a "No". True unless a question was answered "No".
    // fileName names the file in the log line about rows left out.
    bool Read(fw::TextInputStream& stream, const fw::String& fileName);

    // One keyword line; false when it was an unknown keyword refused with "No".
    bool ApplyLine(const fw::String& line);
    // Runs the bookmark fix-up owed for rows added since the last one.
    void FinishBookmarks();
    // Whether Read found a workflow file's header line.
    bool HeaderMatched() const { return headerMatched_; }

private:
    void ApplyInfoEntry(fw::String value);
    void ApplyBookmark(std::string_view value);
    void ApplyPageLabel(std::string_view value);
    bool RoomForRow(int rowCount, std::string_view what);

    WorkflowWindow& window_;
    Ask ask_;
    fw::String fileName_;
    bool askedUnknown_ = false;
    bool headerMatched_ = false;
    bool positionRead_ = false;
    bool bookmarksToFix_ = false;
    bool loggedOverflow_ = false;
};

}  // namespace quillark
