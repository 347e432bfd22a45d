// The page pass's steps on the job's own thread: reading a page's object and its five boxes
// (inherited along /Parent), writing the box settings and the rotation, and the transition.
#include "jobs/PDFProcessor.h"

#include <array>

#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "pdf/PDFDictEdits.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFResolver.h"
#include "pdf/PDFValueReader.h"
#include "propertylist/PropertyListBox.h"

namespace quillark {

const fw::String& PDFProcessor::NodeValue(int objNum, std::string_view key, TreeNode& node) {
    for (const auto& [name, value] : node.values)
        if (name == key) return value;
    if (node.values.empty()) node.values.reserve(std::size(kPageBoxes));
    // The value as written: a reference is followed by whoever reads it.
    const auto written = [key](std::string_view object) {
        return fw::String(PDFResolver::EntryText(object, PDFValueReader::AfterKey(object, key)));
    };
    fw::String value = node.object.empty() ? written(lmfo->GetObject(objNum)) : written(node.object);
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
        // A null entry, or a reference to no object, is as none: the node above may have one.
        if (const fw::String& value = NodeValue(objNum, key, node); !value.empty()) {
            fw::String held;
            if (Values().ValueAt(value, 0, held).status != PDFResolver::Status::Null) return value;
        }
        objNum = node.parent;
        fw::Yield();
    }
    return {};
}

StepPage PDFProcessor::CurrentStepPage() { return {pageObj, editedPage_, varboxes, updatedPage, lmfo->flag13}; }

void PDFProcessor::Step() { fw::Yield(); }

PDFResolver& PDFProcessor::Values() {
    if (!values_ || values_->Document() != lmfo.get()) values_.emplace(lmfo.get());
    return *values_;
}

const fw::String& PDFProcessor::InheritedBox(int parent, std::size_t box) {
    std::optional<fw::String>& inherited = inheritedBoxes_[parent][box];
    if (!inherited) inherited = ReadInheritedBox(parent, box);
    return *inherited;
}

fw::String PDFProcessor::ReadInheritedBox(int parent, std::size_t box) {
    fw::String written = GetValueFromParent(parent, kPageBoxes[box].key);
    // Followed here once for all the parent's pages: the numbers are kept in an array of their
    // own, which the workers read without the document. A box that cannot be read is kept as
    // written, and read again (and refused) where its page is read.
    if (written.empty()) return written;
    fw::String held;
    std::array<fw::String, 4> sides;
    PDFResolver& values = Values();
    if (values.Rectangle(values.WrittenValue(written, held), sides) != PDFResolver::Status::Found) return written;
    return "[" + sides[0] + " " + sides[1] + " " + sides[2] + " " + sides[3] + "]";
}

void PDFProcessor::BoxUnreadable(std::size_t box) {
    const std::string_view why = PageSteps::BoxProblem(varboxes, box);
    if (why.empty()) return;  // another box could not be read, not this one
    if (!valueUnreadable) {
        fw::String line = "the " + fw::String(kPageBoxes[box].key.substr(1)) + " of page " +
                          fw::Str(static_cast<std::int64_t>(varpage) + 1) + " cannot be read as four numbers";
        line += " (" + fw::String(why) + ")";
        LogJob(line + ", which a setting's code reads; the job failed" +
               (wroteOutput_ ? " after the output file was written." : ", nothing was written."));
    }
    valueUnreadable = true;
}

void PDFProcessor::ReadPageBoxVals(int page) {
    if (page < 0 || page >= lmfo->GetPageCount()) {
        for (int i = 0; i < 20; ++i) {
            varboxes[static_cast<std::size_t>(i)] = "0";
            fw::Yield();
        }
        varboxes[PageSteps::kBoxProblems].clear();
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
    const fw::String node = lmfo->GetObject(tree);
    PDFResolver& values = Values();
    fw::String held;
    std::int64_t count = 0;
    return values.Integer(values.Get(node, "/Count", held), count) == PDFResolver::Status::Found && count > 0;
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
