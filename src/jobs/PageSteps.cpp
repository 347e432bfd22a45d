#include "jobs/PageSteps.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "jobs/PdfToken.h"
#include "pdf/PDFDictEdits.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFResolver.h"
#include "pdf/PDFValueReader.h"

namespace quillark {
namespace {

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

// Seconds that readers hold: one number token, from 0 to the largest real of the format (the
// duration is written as a real, so "5000000000" is one too). Val alone would read "abc" or "nan"
// as 0 and "2 3" as 2, writing a duration nobody asked for.
bool ReadDuration(std::string_view text, double& seconds) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && PdfToken::IsWhite(text[begin])) ++begin;
    while (end > begin && PdfToken::IsWhite(text[end - 1])) --end;
    if (!PdfToken::IsReal(text.substr(begin, end - begin))) return false;
    seconds = fw::Val(text) + 0.0;  // "-0" is 0, not "-0.0"
    return seconds >= 0;
}

// Empty or white space only: the setting asks for no duration.
bool IsBlank(std::string_view text) { return PdfToken::CountNumbers(text, PdfToken::Null::Refused) == 0; }

fw::String OutOfRange(std::string_view setting, std::string_view text) {
    return fw::String(setting) + " \"" + fw::String(text) + "\" is not a number of seconds from 0 to " +
           fw::String(PdfToken::kRealLimit) + "; not written.";
}

}  // namespace

void PageSteps::ReadBoxes(StepPage& page, PageStepHost& host) {
    // The five boxes and /Parent are found in one pass over the page's entries. Only the job's own
    // code changes the page's text, so the positions hold while the host runs between boxes.
    static constexpr std::size_t kParent = std::size(kPageBoxes);
    static constexpr auto kKeys = [] {
        std::array<std::string_view, kParent + 1> keys{};
        for (std::size_t b = 0; b < kParent; ++b) keys[b] = kPageBoxes[b].key;
        keys[kParent] = "/Parent";
        return keys;
    }();
    std::array<std::size_t, kParent + 1> after{};
    PDFValueReader::AfterKeys(page.text, kKeys, after);
    PDFResolver& values = host.Values();
    fw::String held;  // an object a box is read from, when it is given by reference
    int parent = -1;  // read when a box is missing from the page itself
    if (fw::String& problems = page.boxes[kBoxProblems]; !page.text.empty() && !problems.empty()) problems.clear();
    for (std::size_t b = 0; b < kParent; ++b) {
        // A page without text (a document without pages) leaves the media box as it was.
        if (b == 0 && page.text.empty()) continue;
        PDFResolver::Value value;
        if (after[b] != PDFDictEntries::npos) value = values.EntryAt(page.text, after[b], held);
        bool inherited = false;
        if (value.status == PDFResolver::Status::Absent) {
            if (parent < 0) parent = PDFValueReader::IndirectRefAt(page.text, after[kParent]);
            if (const fw::String& text = host.InheritedBox(parent, b); !text.empty()) value = values.WrittenValue(text, held);
            inherited = true;
        }
        const std::span<fw::String, 4> sides(page.boxes.data() + 4 * b, 4);
        const bool present = value.status != PDFResolver::Status::Absent;
        const PDFResolver::Status status = present ? values.Rectangle(value, sides) : PDFResolver::Status::Absent;
        if (status == PDFResolver::Status::Absent) {
            for (fw::String& side : sides) side.assign(1, '0');
        } else if (status != PDFResolver::Status::Found) {
            if (status == PDFResolver::Status::NeedsDocument) host.NeedsDocument();  // a worker leaves the page to the job
            Unreadable(page, b, inherited,
                       status == PDFResolver::Status::Broken ? std::string_view(values.Problem()) : std::string_view());
        }
        host.Step();
        if (present && kPageBoxes[b].setsVersion13) page.version13 = true;
    }
}

void PageSteps::Unreadable(StepPage& page, std::size_t box, bool inherited, std::string_view problem) {
    for (std::size_t side = 0; side < 4; ++side) page.boxes[4 * box + side].clear();
    fw::String& problems = page.boxes[kBoxProblems];
    problems.append(kPageBoxes[box].key).append(": ");
    if (inherited) problems.append("as inherited, ");
    problems.append(problem.empty() ? std::string_view("it names another object, which cannot be read here") : problem);
    problems += '\n';
}

std::string_view PageSteps::BoxProblem(const std::array<fw::String, 21>& boxes, std::size_t box) {
    const std::string_view problems = boxes[kBoxProblems];
    const std::string_view key = kPageBoxes[box].key;
    for (std::size_t at = 0; at < problems.size();) {
        const std::size_t end = std::min(problems.find('\n', at), problems.size());
        const std::string_view line = problems.substr(at, end - at);
        if (line.size() > key.size() + 2 && line.substr(0, key.size()) == key && line[key.size()] == ':')
            return line.substr(key.size() + 2);
        at = end + 1;
    }
    return {};
}

bool PageSteps::BoxesAndRotation(const PageSettings& settings, StepPage& page, PageStepHost& host) {
    // The edits go to a copy, as a code may read another page's boxes into the page meanwhile;
    // the copy's buffer is kept from page to page.
    fw::String& edited = page.work;
    edited.assign(page.text);
    bool ok = true;
    {
        PDFDictEdits edits(edited);  // the page's edits are written in one pass, before it is stored back
        ok = RecordBoxesAndRotation(settings, page, edits, host);
    }
    page.text.swap(edited);
    return ok;
}

bool PageSteps::BoxesRotationAndTransition(PageSettings& settings, StepPage& page, PageStepHost& host) {
    // The page's last edits: nothing looks into the result on this thread.
    PDFDictEdits edits(page.text, PDFDictEdits::Afterwards::NotRead);
    return RecordBoxesAndRotation(settings, page, edits, host) && RecordTransition(settings, page, edits, host);
}

bool PageSteps::RecordBoxesAndRotation(const PageSettings& settings, StepPage& page, PDFDictEdits& edits,
                                       PageStepHost& host) {
    bool ok = true;
    for (std::size_t b = 0; b < std::size(kPageBoxes); ++b) {
        const PageBox& box = kPageBoxes[b];
        if (!ok) break;
        const fw::String& setting = settings.boxes[b];
        if (setting.empty()) continue;
        const fw::String value = host.Evaluate(setting, box.key.substr(1));
        if (value.empty()) {
            if (host.ExpressionStopped()) ok = false;
            continue;
        }
        // Readers take a box of fewer or more numbers each in their own way.
        if (PdfToken::CountNumbers(value, PdfToken::Null::Refused) != 4) {
            host.Log(fw::String(box.key.substr(1)) + " \"" + value + "\" is not four numbers; not written.");
            continue;
        }
        // Built in the thread's own buffer: a box's value is too long for a string's own room.
        thread_local fw::String array;
        array.assign(" [ ").append(value).append(" ] ");
        ok = edits.Set(box.key, array);
        page.updated = true;
        if (box.setsVersion13) page.version13 = true;
    }
    if (ok) {
        const fw::String& rotation = settings.rotation;
        if (!fw::Equals(rotation, "Don't Change")) {
            if (PdfToken::IsRotation(rotation)) {
                ok = edits.Set("/Rotate", rotation);
                page.updated = true;
            } else {
                host.Log("rotation \"" + rotation + "\" is not a multiple of 90; not written.");
            }
        }
    }
    return ok;
}

const fw::String& PageSteps::TransitionDictionary(PageSettings& settings, const fw::String& length,
                                                  const fw::String& style, PageStepHost& host) {
    // Every page of a job gets the same dictionary unless a code or "Random" changes it: it is
    // built again only when its parts differ from the last page's. The settings' own parts are
    // those of one revision of the list, as the cache lives in them. A dictionary whose building
    // logged is not kept: the settings outlive the job, and the next job logs it again.
    PageSettings::Transition& last = settings.lastTransition;
    if (last.valid && last.length == length && last.style == style) return last.text;
    bool logged = false;
    fw::String trans = "<< /Type /Trans\r";
    if (!IsBlank(length)) {
        double seconds = 0;
        if (!ReadDuration(length, seconds)) {
            host.Log(OutOfRange("Duration", length));
            logged = true;
        } else if (seconds != 1) {
            trans += "/D " + Duration(seconds) + "\r";
        }
    }
    trans += "/S " + style + "\r";
    if ((fw::Equals(style, "/Split") || fw::Equals(style, "/Blinds")) && settings.dimension == 2) trans += "/Dm /V\r";
    if ((fw::Equals(style, "/Split") || fw::Equals(style, "/Box")) && settings.motion == 2) trans += "/M /O\r";
    const bool wipe = fw::Equals(style, "/Wipe");
    if (wipe || fw::Equals(style, "/Glitter")) {
        fw::String direction = settings.direction;
        if (wipe && direction == "315") direction = "0";
        if (!wipe && (direction == "90" || direction == "180")) direction = "0";
        if (direction != "0" && !direction.empty()) {
            if (PdfToken::IsNumber(direction)) {
                trans += "/Di " + direction + "\r";
            } else {
                host.Log("transition direction \"" + direction + "\" is not a number; not written.");
                logged = true;
            }
        }
    }
    trans += ">>\r";
    last = {!logged, length, style, std::move(trans)};
    return last.text;
}

const PageSettings::Style& PageSteps::Style(PageSettings& settings, PageSettings::Style& drawn, PageStepHost& host) {
    // "Random" draws a style for every page; any other setting names the same one for all.
    const bool random = fw::Equals(settings.transition, "Random");
    if (!random && settings.style.known) return settings.style;
    PageSettings::Style& style = random ? drawn : settings.style;
    if (random) {
        const std::int64_t number = host.Microseconds() % 6;
        style.name = "/" + fw::NthField(settings.transitionMenu, ";", static_cast<int>(number < 0 ? -number : number) + 1);
    } else if (fw::Equals(settings.transition, "Replace")) {
        style.name = "/R";
    } else {
        style.name = "/" + settings.transition;
    }
    style.valid = PdfToken::IsName(style.name) && style.name != "/";
    style.known = true;
    return style;
}

bool PageSteps::Transition(PageSettings& settings, StepPage& page, PageStepHost& host) {
    if (settings.transitionIndex >= PageSettings::kTransitionDontChange) return true;
    // As in the box step, the edits go to a copy, as a code may read another page's boxes into
    // the page meanwhile.
    fw::String& edited = page.work;
    edited.assign(page.text);
    bool ok = true;
    {
        PDFDictEdits edits(edited);  // written in one pass at the end of this block
        ok = RecordTransition(settings, page, edits, host);
    }
    page.text.swap(edited);
    return ok;
}

bool PageSteps::RecordTransition(PageSettings& settings, StepPage& page, PDFDictEdits& edits, PageStepHost& host) {
    const int position = settings.transitionIndex;
    if (position >= PageSettings::kTransitionDontChange) return true;
    bool ok = true;
    const fw::String displayText = host.Evaluate(settings.duration, "Time between slides");
    double display = 0;
    // An empty text (an unset row) removes the page's own, as 0 does.
    if (!IsBlank(displayText) && !ReadDuration(displayText, display)) host.Log(OutOfRange("Time between slides", displayText));
    else if (display == 0) edits.Delete("/Dur");
    else ok = edits.Set("/Dur", Duration(display));

    if (ok) {
        if (position == PageSettings::kTransitionNoneRemove) {
            edits.Delete("/Trans");
        } else {
            const fw::String length = host.Evaluate(settings.transitionDuration, "Duration");
            PageSettings::Style drawnStyle;
            const PageSettings::Style& style = Style(settings, drawnStyle, host);
            if (!style.valid)
                host.Log("transition \"" + style.name.substr(1) + "\" is not a style name; not written.");
            else
                ok = edits.Set("/Trans", TransitionDictionary(settings, length, style.name, host));
        }
    }
    page.updated = true;
    return ok;
}

}  // namespace quillark
