// The page pass's steps on the job's own thread: reading a page's object and its five boxes
// (inherited along /Parent), writing the box settings and the rotation, and the transition.
#include "jobs/PDFProcessor.h"

#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "pdf/PDFDictEdits.h"
#include "pdf/PDFEditor.h"
#include "propertylist/PropertyListBox.h"

namespace quillark {

const fw::String& PDFProcessor::NodeValue(int objNum, std::string_view key, TreeNode& node) {
    for (const auto& [name, value] : node.values)
        if (name == key) return value;
    if (node.values.empty()) node.values.reserve(std::size(kPageBoxes));
    fw::String value = node.object.empty() ? PDFEditor::GetDictValue(lmfo->GetObject(objNum), key)
                                           : PDFEditor::GetDictValue(node.object, key);
    node.values.emplace_back(fw::String(key), std::move(value));
    return node.values.back().second;
}

fw::String PDFProcessor::GetValueFromParent(int objNum, std::string_view key) {
    // A chain that leads back to one of its nodes means the box is absent: every node walked is
    // kept in treeNodes_, so a chain longer than it holds has come round again.
    for (std::size_t hops = 1; objNum > 0 && hops <= treeNodes_.size() + 1; ++hops) {
        auto [it, added] = treeNodes_.try_emplace(objNum);
        TreeNode& node = it->second;
        if (added) {
            fw::String object = lmfo->GetObject(objNum);
            node.missing = object.empty();
            if (!node.missing) node.parent = PDFEditor::GetIndirectRefFromKey(object, "/Parent");
            // A node that lists many kids is read again per key rather than held for the job.
            if (object.size() <= kKeptNodeText) node.object = std::move(object);
        }
        if (node.missing) return {};
        const fw::String& value = NodeValue(objNum, key, node);
        if (!value.empty()) return value;
        objNum = node.parent;
        fw::Yield();
    }
    return {};
}

StepPage PDFProcessor::CurrentStepPage() { return {pageObj, editedPage_, varboxes, updatedPage, lmfo->flag13}; }

void PDFProcessor::Step() { fw::Yield(); }

const fw::String& PDFProcessor::InheritedBox(int parent, std::size_t box) {
    std::optional<fw::String>& inherited = inheritedBoxes_[parent][box];
    if (!inherited) inherited = GetValueFromParent(parent, kPageBoxes[box].key);
    return *inherited;
}

void PDFProcessor::ReadPageBoxVals(int page) {
    if (page < 0 || page >= lmfo->GetPageCount()) {
        for (int i = 0; i < 20; ++i) {
            varboxes[static_cast<std::size_t>(i)] = "0";
            fw::Yield();
        }
        return;
    }
    pageObj = lmfo->GetObject(lmfo->pagelist[static_cast<std::size_t>(page)]);
    StepPage current = CurrentStepPage();
    PageSteps::ReadBoxes(current, *this);
}

PageSettings& PDFProcessor::CurrentPageSettings() {
    PageSettings& settings = Host().jobMemo.pageSettings;
    // Each revision is read before the values: a change made while they are read (a lookup may
    // let the window run) makes the next call read them again.
    if (!settings.pages) {
        settings.pages = &Panel("ListBox4");
        settings.presentation = &Panel("ListBox5");
    }
    PropertyListBox& pages = *settings.pages;
    const std::uint64_t pagesRevision = pages.SettingsRevision();
    if (pagesRevision != settings.pagesRevision) {
        for (std::size_t b = 0; b < std::size(kPageBoxes); ++b)
            settings.boxes[b] = pages.GetProperty(kPageBoxes[b].setting);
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
        settings.style = {};
        settings.presentationRevision = presentationRevision;
    }
    return settings;
}

bool PDFProcessor::ThereArePageEdits() {
    const PageSettings& settings = CurrentPageSettings();
    for (const fw::String& box : settings.boxes)
        if (!box.empty()) return true;
    if (settings.rotationIndex < 5) return true;
    return settings.transitionIndex < PageSettings::kTransitionDontChange;
}

bool PDFProcessor::WorkflowChangesPages() {
    return ThereArePageEdits() || Panel("ListBox3").GetBooleanProperty("openact") || List("ListBox7").ListCount() > 0 ||
           List("ListBox6").ListCount() > 0;
}

bool PDFProcessor::PagesUnlisted() {
    if (lmfo->GetPageCount() > 0) return false;
    const int tree = PDFEditor::GetIndirectRefFromKey(lmfo->GetObject(lmfo->rootObjID), "/Pages");
    return fw::Val(PDFEditor::GetDictValue(lmfo->GetObject(tree), "/Count")) > 0;
}

int PDFProcessor::DamagedPageTreeObject() {
    // Kids looked at at most: a tree whose first ones all read is not searched further.
    constexpr int kKidsLookedAt = 64;
    const auto damaged = [this](int n) {
        return n > 0 && n <= lmfo->objectCount && lmfo->xrefoffset[static_cast<std::size_t>(n)] > 0 &&
               lmfo->GetObject(n).empty();
    };
    const int tree = PDFEditor::GetIndirectRefFromKey(lmfo->GetObject(lmfo->rootObjID), "/Pages");
    if (damaged(tree)) return tree;
    const fw::String kids = lmfo->GetDerefDictValue(lmfo->GetObject(tree), "/Kids");
    int position = 2;  // after the "["
    for (int k = 0; k < kKidsLookedAt; ++k) {
        const int kid = PDFEditor::GetIndirectRef(position, kids, /*advance*/ true);
        if (kid <= 0) break;
        if (damaged(kid)) return kid;
    }
    return 0;
}

bool PDFProcessor::ProcessPageSettings() {
    StepPage current = CurrentStepPage();
    return PageSteps::BoxesAndRotation(CurrentPageSettings(), current, *this);
}

bool PDFProcessor::ProcessTransitions() {
    StepPage current = CurrentStepPage();
    return PageSteps::Transition(CurrentPageSettings(), current, *this);
}

bool PDFProcessor::ProcessPage() {
    // In the page pass no open action's page is pending, so no code reads another page into
    // pageObj: both steps edit it in one batch, without a working copy. Each step reads the
    // settings as it begins, as when they run one after the other.
    StepPage current = CurrentStepPage();
    PDFDictEdits edits(pageObj, PDFDictEdits::Afterwards::NotRead);
    return PageSteps::RecordBoxesAndRotation(CurrentPageSettings(), current, edits, *this) &&
           PageSteps::RecordTransition(CurrentPageSettings(), current, edits, *this);
}

}  // namespace quillark
