// The catalog step: page mode, page layout, viewer preferences and the open action, then the
// page labels and the outline tree, stored back as one catalog.
#include "jobs/PDFProcessor.h"

#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFEditor.h"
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
constexpr Choice kViewerFlags[] = {{"hidetb", " /HideToolbar true"},
                                   {"hidemb", " /HideMenubar true"},
                                   {"hidewui", " /HideWindowUI true"},
                                   {"fitwin", " /FitWindow true"},
                                   {"centwin", " /CenterWindow true"}};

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
        fw::String prefs;
        prefs.reserve(96);
        prefs += "<< ";
        for (const Choice& flag : kViewerFlags)
            if (viewer.GetBooleanProperty(flag.setting)) prefs += flag.value;
        prefs += ">>\r";
        ok = PDFEditor::SetDictValue(catalog, "/ViewerPreferences", prefs);
        if (!ok) LogJob("could not update ViewerPreferences in this file (terminal).");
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
    varpage = page - 1;
    const fw::String parameters = EvaluateString(viewer.GetProperty("oaparam"), "Parameters");
    if (Ending()) return false;
    const fw::String destination = viewer.GetProperty("oadest");
    if (destination.empty() || !PdfToken::IsName("/" + destination)) {
        LogJob("the OpenAction destination \"" + destination + "\" is not a name; OpenAction not written to this file.");
        return true;
    }
    if (!PdfToken::IsNumberList(parameters, PdfToken::Null::Allowed, 0)) {
        LogJob("the OpenAction parameters \"" + parameters +
               "\" are not numbers or null; OpenAction not written to this file.");
        return true;
    }
    fw::String value;
    value.reserve(destination.size() + parameters.size() + 24);
    value += "[ ";
    value += fw::Str(pageObject);
    value += ' ';
    value += fw::Str(lmfo->GenerationOf(pageObject));
    value += " R /";
    value += destination;
    value += ' ';
    value += parameters;
    value += ']';
    if (PDFEditor::SetDictValue(catalog, "/OpenAction", value)) return true;
    LogJob("could not update OpenAction in this file (terminal).");
    return false;
}

}  // namespace quillark
