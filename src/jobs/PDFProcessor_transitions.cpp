// The presentation settings of each page: its transition (/Trans) and display duration (/Dur).
#include "jobs/PDFProcessor.h"

#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFDictEdits.h"
#include "propertylist/PropertyListBox.h"

namespace quillark {
namespace {

constexpr int kNoneRemove = 9;
constexpr int kDontChange = 10;

fw::String Duration(double seconds) {
    // Every page of a job asks for the same one or two durations; formatting is the slow part.
    thread_local double lastSeconds = 0;
    thread_local fw::String lastText;
    if (lastText.empty() || seconds != lastSeconds) {
        lastText = fw::Format(seconds, "#####0.0#");
        lastSeconds = seconds;
    }
    return lastText;
}

}  // namespace

bool PDFProcessor::ProcessTransitions() {
    PropertyListBox& presentation = Panel("ListBox5");
    const int position = presentation.GetValueIndex("transtype");
    if (position >= kDontChange) return true;
    bool ok = true;
    PDFDictEdits edits(pageObj);  // written in one pass when the step returns

    const double display = fw::Val(EvaluateString(presentation.GetProperty("dur")));
    if (display == 0) edits.Delete("/Dur");
    else ok = edits.Set("/Dur", Duration(display));

    if (ok) {
        if (position == kNoneRemove) {
            edits.Delete("/Trans");
        } else {
            fw::String trans = "<< /Type /Trans\r";
            const fw::String length = EvaluateString(presentation.GetProperty("transdur"));
            if (!length.empty() && fw::Val(length) != 1) trans += "/D " + Duration(fw::Val(length)) + "\r";
            fw::String style = "/" + presentation.GetProperty("transtype");
            if (fw::Equals(style, "/Replace")) {
                style = "/R";
            } else if (fw::Equals(style, "/Random")) {
                fw::String menu;
                for (int row = 0; row < presentation.ListCount(); ++row) {
                    if (fw::Equals(presentation.Cell(row, PropertyListBox::KeyColumn), "transtype")) {
                        menu = presentation.valLists[static_cast<std::size_t>(row)];
                        break;
                    }
                }
                const std::int64_t drawn = microseconds() % 6;
                style = "/" + fw::NthField(menu, ";", static_cast<int>(drawn < 0 ? -drawn : drawn) + 1);
            }
            if (!PdfToken::IsName(style) || style == "/") {
                LogJob("transition \"" + style.substr(1) + "\" is not a style name; not written.");
                updatedPage = true;
                return ok;
            }
            trans += "/S " + style + "\r";
            if ((fw::Equals(style, "/Split") || fw::Equals(style, "/Blinds")) && presentation.GetValueIndex("dim") == 2)
                trans += "/Dm /V\r";
            if ((fw::Equals(style, "/Split") || fw::Equals(style, "/Box")) && presentation.GetValueIndex("mot") == 2)
                trans += "/M /O\r";
            const bool wipe = fw::Equals(style, "/Wipe");
            if (wipe || fw::Equals(style, "/Glitter")) {
                fw::String direction = presentation.GetProperty("dir");
                if (wipe && direction == "315") direction = "0";
                if (!wipe && (direction == "90" || direction == "180")) direction = "0";
                if (direction != "0" && !direction.empty()) {
                    if (PdfToken::IsNumber(direction)) trans += "/Di " + direction + "\r";
                    else LogJob("transition direction \"" + direction + "\" is not a number; not written.");
                }
            }
            trans += ">>\r";
            ok = edits.Set("/Trans", trans);
        }
    }
    updatedPage = true;
    return ok;
}

}  // namespace quillark
