// The catalog step: page mode, page layout, viewer preferences and the open action, then the
// page labels and the outline tree, stored back as one catalog.
#include "jobs/PDFProcessor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFResolver.h"
#include "propertylist/PropertyListBox.h"

namespace quillark {
namespace {

struct Choice {
    std::string_view setting;
    std::string_view value;
};

constexpr Choice kPageModes[] = {
    {"Normal", "/UseNone"}, {"Outlines", "/UseOutlines"}, {"Thumbs", "/UseThumbs"}, {"Fullscreen", "/FullScreen"}};
constexpr Choice kPageLayouts[] = {{"Single", "/SinglePage"},
                                   {"1 Column", "/OneColumn"},
                                   {"2 Column (odd pages left)", "/TwoColumnLeft"},
                                   {"2 Column (odd pages right)", "/TwoColumnRight"}};
constexpr Choice kViewerFlags[] = {{"hidetb", "/HideToolbar"},
                                   {"hidemb", "/HideMenubar"},
                                   {"hidewui", "/HideWindowUI"},
                                   {"fitwin", "/FitWindow"},
                                   {"centwin", "/CenterWindow"}};
constexpr Choice kNonFullScreenModes[] = {{"Normal", "/UseNone"}, {"Outlines", "/UseOutlines"}, {"Thumbs", "/UseThumbs"}};
constexpr std::string_view kNonFullScreenKey = "/NonFullScreenPageMode";

// The explicit destinations and their operands after the page.
struct Destination {
    std::string_view name;
    int operands;
    PdfToken::Null null;        // Allowed: an operand may be null, and missing ones are written so
    std::string_view operandText;  // for the log
};
constexpr Destination kDestinations[] = {
    {"Fit", 0, PdfToken::Null::Allowed, "none"},
    {"FitH", 1, PdfToken::Null::Allowed, "one number or null"},
    {"FitV", 1, PdfToken::Null::Allowed, "one number or null"},
    {"FitR", 4, PdfToken::Null::Refused, "four numbers"},
    {"FitB", 0, PdfToken::Null::Allowed, "none"},
    {"FitBH", 1, PdfToken::Null::Allowed, "one number or null"},
    {"FitBV", 1, PdfToken::Null::Allowed, "one number or null"},
    {"XYZ", 3, PdfToken::Null::Allowed, "three numbers or null"},
};

template <std::size_t N>
std::string_view ValueFor(const Choice (&table)[N], std::string_view setting) {
    for (const Choice& choice : table)
        if (fw::Equals(choice.setting, setting)) return choice.value;
    return {};
}

}  // namespace

bool PDFProcessor::ProcessViewerSettings() {
    fw::String catalog = lmfo->GetObject(lmfo->rootObjID);
    PropertyListBox& viewer = Panel("ListBox3");
    bool ok = true;

    const std::string_view mode = ValueFor(kPageModes, viewer.GetProperty("pagemode"));
    if (!mode.empty()) {
        ok = PDFEditor::SetDictValue(catalog, "/PageMode", mode);
        if (!ok) LogJob("could not update PageMode in this file (terminal).");
    }
    if (ok) {
        const std::string_view layout = ValueFor(kPageLayouts, viewer.GetProperty("pagelayout"));
        if (!layout.empty()) {
            ok = PDFEditor::SetDictValue(catalog, "/PageLayout", layout);
            if (!ok) LogJob("could not update PageLayout in this file (terminal).");
        }
    }
    if (ok) {
        ok = WriteViewerPreferences(catalog, viewer, mode == ValueFor(kPageModes, "Fullscreen"));
        if (!ok && !Ending()) LogJob("could not update ViewerPreferences in this file (terminal).");
    }
    if (ok && viewer.GetBooleanProperty("openact")) ok = WriteOpenAction(catalog, viewer);
    if (ok) {
        fw::Listbox& labels = List("ListBox7");
        if (labels.ListCount() > 0) ok = WritePageLabels(catalog, labels);
    }
    if (ok) {
        fw::Listbox& marks = List("ListBox6");
        if (marks.ListCount() > 0) ok = WriteOutlines(catalog, marks);
    }
    if (ok) {
        ok = lmfo->UpdateObject(lmfo->rootObjID, catalog);
        if (!ok) LogJob("could not update the catalog in this file (terminal).");
    }
    return ok;
}

bool PDFProcessor::WriteViewerPreferences(fw::String& catalog, PropertyListBox& viewer, bool fullScreen) {
    // The entries the program has settings for: a flag that is off is not written (nor kept as
    // the document had it); the mode outside full screen only goes with full screen.
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    for (const Choice& flag : kViewerFlags)
        entries.emplace_back(flag.value, viewer.GetBooleanProperty(flag.setting) ? "true" : "");
    const std::string_view nonFullScreen =
        fullScreen ? ValueFor(kNonFullScreenModes, viewer.GetProperty("nonfsmode")) : std::string_view();
    if (!nonFullScreen.empty()) entries.emplace_back(kNonFullScreenKey, nonFullScreen);
    // Every other key is the document's and stays: in the object that holds the preferences, or
    // in the catalog's own dictionary.
    const auto merge = [&entries](fw::String& dictionary) {
        bool ok = true;
        for (const auto& [key, value] : entries) {
            if (value.empty()) PDFEditor::DeleteDictKey(dictionary, key);
            else ok = PDFEditor::SetDictValue(dictionary, key, value) && ok;
        }
        return ok;
    };
    const auto isDictionary = [](std::string_view value) { return value.substr(0, 2) == "<<"; };
    // The preferences every reader sees: followed through references to the object that holds
    // them, which is edited there. One that cannot be read at all is not replaced unseen.
    PDFResolver& values = Values();
    fw::String held;
    const PDFResolver::Value found = values.Get(catalog, "/ViewerPreferences", held);
    if (found.status == PDFResolver::Status::Broken) {
        valueUnreadable = true;
        LogJob("the catalog's /ViewerPreferences cannot be read (" + values.Problem() +
               "), so the viewer settings cannot be merged into it; the job failed, nothing was written.");
        return false;
    }
    const int object = found.object;
    if (found.Found() && found.kind == PDFLexer::Kind::Dictionary && object > 0 && object != lmfo->rootObjID) {
        fw::String text = std::move(held);  // the object's whole text
        return merge(text) && lmfo->UpdateObject(object, text);
    }
    fw::String prefs = found.Found() && object == 0 ? fw::String(found.raw) : fw::String();
    if (isDictionary(prefs)) {
        if (!merge(prefs)) return false;
    } else {
        // No flag set and none to keep: a document without preferences gains no empty dictionary.
        const bool anySet = std::any_of(entries.begin(), entries.end(), [](const auto& entry) { return !entry.second.empty(); });
        const bool written = found.next > found.start;  // an entry stands there, whatever it holds
        if (!anySet && prefs.empty() && !written) return true;
        prefs.assign("<< ");
        for (const auto& [key, value] : entries) {
            if (value.empty()) continue;
            prefs.append(" ").append(key).append(" ").append(value);
        }
        prefs += ">>";
    }
    prefs += '\r';
    return PDFEditor::SetDictValue(catalog, "/ViewerPreferences", prefs);
}

bool PDFProcessor::WriteOpenAction(fw::String& catalog, PropertyListBox& viewer) {
    const std::int32_t page = fw::ToInteger(fw::Val(EvaluateString(viewer.GetProperty("oapage"), "Open to page")));
    if (Ending()) return false;  // its expression failed, and said so
    // A document without pages has no page to open at.
    if (page < 1 || page > lmfo->GetPageCount()) {
        LogJob("page specified in OpenAction out of range; OpenAction not written to this file.");
        return true;
    }
    const int pageObject = lmfo->pagelist[static_cast<std::size_t>(page - 1)];
    // The page's boxes are read when a code asks for one (the parameters seldom do), or before
    // the information step when no page pass reads them.
    pendingBoxPage_ = page - 1;
    openActionBoxes_ = true;
    varpage = page - 1;
    fw::String parameters = EvaluateString(viewer.GetProperty("oaparam"), "Parameters");
    if (Ending()) return false;
    const fw::String setting = viewer.GetProperty("oadest");
    // A workflow file may bring any text; PDF names are case-sensitive, so the format's spelling
    // is written.
    const Destination* destination = nullptr;
    for (const Destination& known : kDestinations)
        if (fw::Equals(known.name, setting)) destination = &known;
    if (!destination) {
        LogJob("the OpenAction destination \"" + setting +
               "\" is not one of Fit, FitH, FitV, FitR, FitB, FitBH, FitBV and XYZ; OpenAction not written to this file.");
        return true;
    }
    if (PdfToken::CountNumbers(parameters, PdfToken::Null::Allowed) < 0) {
        LogJob("the OpenAction parameters \"" + parameters +
               "\" are not numbers or null; OpenAction not written to this file.");
        return true;
    }
    const int count = PdfToken::CountNumbers(parameters, destination->null);
    if (count < 0 || count > destination->operands ||
        (count < destination->operands && destination->null == PdfToken::Null::Refused)) {
        LogJob("the OpenAction parameters \"" + parameters + "\" do not fit the destination " +
               fw::String(destination->name) + ", which takes " + fw::String(destination->operandText) +
               "; OpenAction not written to this file.");
        return true;
    }
    // Readers differ on a destination that lacks operands; null is the format's "unchanged".
    for (int missing = destination->operands - count; missing > 0; --missing) {
        while (!parameters.empty() && PdfToken::IsWhite(parameters.back())) parameters.pop_back();
        parameters += parameters.empty() ? "null" : " null";
    }
    fw::String value;
    value.reserve(destination->name.size() + parameters.size() + 24);
    value += "[ ";
    value += fw::Str(pageObject);
    value += ' ';
    value += fw::Str(lmfo->GenerationOf(pageObject));
    value += " R /";
    value += destination->name;
    value += ' ';
    value += parameters;
    value += ']';
    if (PDFEditor::SetDictValue(catalog, "/OpenAction", value)) return true;
    LogJob("could not update OpenAction in this file (terminal).");
    return false;
}

}  // namespace quillark
