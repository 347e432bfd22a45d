// The page pass: reading a page's object and its five boxes (inherited along /Parent), and
// writing the box settings and the rotation into the page's own dictionary.
#include "jobs/PDFProcessor.h"

#include <span>

#include "framework/runtime/Yield.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFDictEdits.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFValueReader.h"
#include "propertylist/PropertyListBox.h"

namespace quillark {
namespace {

constexpr struct {
    std::string_view key;
    std::string_view setting;
    bool setsVersion13;  // the box came with PDF 1.3
} kBoxes[] = {{"/MediaBox", "mbox", false},
              {"/CropBox", "cbox", false},
              {"/BleedBox", "bbox", true},
              {"/TrimBox", "tbox", true},
              {"/ArtBox", "abox", true}};

constexpr std::string_view kRotations = "0;90;180;270;Don't Change";

}  // namespace

const fw::String& PDFProcessor::NodeValue(int objNum, std::string_view key, TreeNode& node) {
    for (const auto& [name, value] : node.values)
        if (name == key) return value;
    const fw::String object = lmfo->GetObject(objNum);
    node.values.emplace_back(fw::String(key), PDFEditor::GetDictValue(object, key));
    return node.values.back().second;
}

fw::String PDFProcessor::GetValueFromParent(int objNum, std::string_view key) {
    // A chain that leads back to one of its nodes means the box is absent: every node walked is
    // kept in treeNodes_, so a chain longer than it holds has come round again.
    for (std::size_t hops = 1; objNum > 0 && hops <= treeNodes_.size() + 1; ++hops) {
        auto [it, added] = treeNodes_.try_emplace(objNum);
        TreeNode& node = it->second;
        if (added) {
            const fw::String object = lmfo->GetObject(objNum);
            node.missing = object.empty();
            if (!node.missing) node.parent = PDFEditor::GetIndirectRefFromKey(object, "/Parent");
        }
        if (node.missing) return {};
        const fw::String& value = NodeValue(objNum, key, node);
        if (!value.empty()) return value;
        objNum = node.parent;
        fw::Yield();
    }
    return {};
}

void PDFProcessor::ReadPageBoxVals(int page) {
    if (page < 0 || static_cast<std::size_t>(page) >= lmfo->pagelist.size()) {
        for (int i = 0; i < 20; ++i) {
            varboxes[static_cast<std::size_t>(i)] = "0";
            fw::Yield();
        }
        return;
    }
    pageObj = lmfo->GetObject(lmfo->pagelist[static_cast<std::size_t>(page)]);
    int parent = -1;  // read when a box is missing from the page itself
    for (std::size_t b = 0; b < std::size(kBoxes); ++b) {
        // A page without text (a document without pages) leaves the media box as it was.
        if (b == 0 && pageObj.empty()) continue;
        const fw::String own = PDFEditor::GetDictValue(pageObj, kBoxes[b].key);
        const fw::String* value = &own;
        if (own.empty()) {
            if (parent < 0) parent = PDFEditor::GetIndirectRefFromKey(pageObj, "/Parent");
            if (parent != inherited_.parent) inherited_ = {parent, {}};
            std::optional<fw::String>& inherited = inherited_.values[b];
            if (!inherited) inherited = GetValueFromParent(parent, kBoxes[b].key);
            value = &*inherited;
        }
        const std::span<fw::String> sides(varboxes.data() + 4 * b, 4);
        if (value->empty()) {
            for (fw::String& side : sides) side = "0";
        } else {
            PDFValueReader::GetArrayValues(*value, sides);
        }
        fw::Yield();
        if (!value->empty() && kBoxes[b].setsVersion13) lmfo->flag13 = true;
    }
}

PDFProcessor::PageSettings& PDFProcessor::CurrentPageSettings() {
    PageSettings& settings = pageSettings_;
    // Each revision is read before the values: a change made while they are read (a lookup may
    // let the window run) makes the next call read them again.
    if (!settings.pages) {
        settings.pages = &Panel("ListBox4");
        settings.presentation = &Panel("ListBox5");
    }
    PropertyListBox& pages = *settings.pages;
    const std::uint64_t pagesRevision = pages.SettingsRevision();
    if (pagesRevision != settings.pagesRevision) {
        for (std::size_t b = 0; b < std::size(kBoxes); ++b) settings.boxes[b] = pages.GetProperty(kBoxes[b].setting);
        settings.rotation = pages.GetProperty("pagerot");
        settings.rotationIndex = pages.GetValueIndex("pagerot");
        settings.pagesRevision = pagesRevision;
    }
    PropertyListBox& presentation = *settings.presentation;
    const std::uint64_t presentationRevision = presentation.SettingsRevision();
    if (presentationRevision != settings.presentationRevision) {
        settings.transitionIndex = presentation.GetValueIndex("transtype");
        settings.transition = presentation.GetProperty("transtype");
        settings.transitionMenu.clear();
        for (int row = 0; row < presentation.ListCount(); ++row) {
            if (fw::Equals(presentation.Cell(row, PropertyListBox::KeyColumn), "transtype")) {
                // A row added past the list's own rows has no menu.
                if (static_cast<std::size_t>(row) < presentation.valLists.size())
                    settings.transitionMenu = presentation.valLists[static_cast<std::size_t>(row)];
                break;
            }
        }
        settings.duration = presentation.GetProperty("dur");
        settings.transitionDuration = presentation.GetProperty("transdur");
        settings.direction = presentation.GetProperty("dir");
        settings.dimension = presentation.GetValueIndex("dim");
        settings.motion = presentation.GetValueIndex("mot");
        settings.lastTransition = {};
        settings.presentationRevision = presentationRevision;
    }
    return settings;
}

bool PDFProcessor::ThereArePageEdits() {
    const PageSettings& settings = CurrentPageSettings();
    for (const fw::String& box : settings.boxes)
        if (!box.empty()) return true;
    if (settings.rotationIndex < 5) return true;
    return settings.transitionIndex < 10;
}

bool PDFProcessor::ProcessPageSettings() {
    const PageSettings& settings = CurrentPageSettings();
    // The edits go to a copy, as a code may read another page's boxes into pageObj meanwhile; the
    // copy's buffer is kept from page to page.
    fw::String& page = editedPage_;
    page.assign(pageObj);
    PDFDictEdits edits(page);  // the page's edits are written in one pass, before it is stored back
    bool ok = true;
    for (std::size_t b = 0; b < std::size(kBoxes); ++b) {
        const auto& box = kBoxes[b];
        if (!ok) break;
        const fw::String& setting = settings.boxes[b];
        if (setting.empty()) continue;
        const fw::String value = EvaluateString(setting);
        if (value.empty()) {
            if (ee->stopSignal) ok = false;
            continue;
        }
        if (!PdfToken::IsNumberList(value, PdfToken::Null::Refused, 1)) {
            LogJob(fw::String(box.key.substr(1)) + " \"" + value + "\" is not a list of numbers; not written.");
            continue;
        }
        ok = edits.Set(box.key, " [ " + value + " ] ");
        updatedPage = true;
        if (box.setsVersion13) lmfo->flag13 = true;
    }
    if (ok) {
        const fw::String& rotation = settings.rotation;
        if (!fw::Equals(rotation, "Don't Change")) {
            if (PdfToken::IsRotation(rotation)) {
                ok = edits.Set("/Rotate", rotation);
                updatedPage = true;
            } else {
                LogJob("rotation \"" + rotation + "\" is not a multiple of 90; not written.");
            }
        }
    }
    edits.Apply();
    pageObj.swap(page);
    return ok;
}

}  // namespace quillark
