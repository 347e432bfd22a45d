// The presentation settings of each page: its transition (/Trans) and display duration (/Dur).
#include "jobs/PDFProcessor.h"

#include "jobs/PdfToken.h"
#include "pdf/PDFDictEdits.h"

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

const fw::String& PDFProcessor::TransitionDictionary(PageSettings& settings, const fw::String& length,
                                                    const fw::String& style) {
    // Every page of a job gets the same dictionary unless a code or "Random" changes it: it is
    // built again only when its parts differ from the last page's. The settings' own parts are
    // those of one revision of the list, as the cache lives in them.
    PageSettings::Transition& last = settings.lastTransition;
    if (last.valid && last.length == length && last.style == style) return last.text;
    fw::String trans = "<< /Type /Trans\r";
    if (!length.empty() && fw::Val(length) != 1) trans += "/D " + Duration(fw::Val(length)) + "\r";
    trans += "/S " + style + "\r";
    if ((fw::Equals(style, "/Split") || fw::Equals(style, "/Blinds")) && settings.dimension == 2) trans += "/Dm /V\r";
    if ((fw::Equals(style, "/Split") || fw::Equals(style, "/Box")) && settings.motion == 2) trans += "/M /O\r";
    const bool wipe = fw::Equals(style, "/Wipe");
    if (wipe || fw::Equals(style, "/Glitter")) {
        fw::String direction = settings.direction;
        if (wipe && direction == "315") direction = "0";
        if (!wipe && (direction == "90" || direction == "180")) direction = "0";
        if (direction != "0" && !direction.empty()) {
            if (PdfToken::IsNumber(direction)) trans += "/Di " + direction + "\r";
            else LogJob("transition direction \"" + direction + "\" is not a number; not written.");
        }
    }
    trans += ">>\r";
    last = {true, length, style, std::move(trans)};
    return last.text;
}

bool PDFProcessor::ProcessTransitions() {
    PageSettings& settings = CurrentPageSettings();
    const int position = settings.transitionIndex;
    if (position >= kDontChange) return true;
    // As in the page step, the edits go to a copy, as a code may read another page's boxes into
    // pageObj meanwhile.
    fw::String& page = editedPage_;
    page.assign(pageObj);
    bool ok = true;
    {
        PDFDictEdits edits(page);  // written in one pass at the end of this block

        const double display = fw::Val(EvaluateString(settings.duration));
        if (display == 0) edits.Delete("/Dur");
        else ok = edits.Set("/Dur", Duration(display));

        if (ok) {
            if (position == kNoneRemove) {
                edits.Delete("/Trans");
            } else {
                const fw::String length = EvaluateString(settings.transitionDuration);
                fw::String style = "/" + settings.transition;
                if (fw::Equals(style, "/Replace")) {
                    style = "/R";
                } else if (fw::Equals(style, "/Random")) {
                    const fw::String& menu = settings.transitionMenu;
                    const std::int64_t drawn = microseconds() % 6;
                    style = "/" + fw::NthField(menu, ";", static_cast<int>(drawn < 0 ? -drawn : drawn) + 1);
                }
                if (!PdfToken::IsName(style) || style == "/")
                    LogJob("transition \"" + style.substr(1) + "\" is not a style name; not written.");
                else
                    ok = edits.Set("/Trans", TransitionDictionary(settings, length, style));
            }
        }
    }
    pageObj.swap(page);
    updatedPage = true;
    return ok;
}

}  // namespace quillark
