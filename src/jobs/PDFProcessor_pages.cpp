// The page pass: reading a page's object and its five boxes (inherited along /Parent), and
// writing the box settings and the rotation into the page's own dictionary.
#include "jobs/PDFProcessor.h"

#include "framework/runtime/Yield.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFDictEdits.h"
#include "pdf/PDFEditor.h"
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
    for (std::size_t b = 0; b < std::size(kBoxes); ++b) {
        // A page without text (a document without pages) leaves the media box as it was.
        if (b == 0 && pageObj.empty()) continue;
        fw::String value = PDFEditor::GetDictValue(pageObj, kBoxes[b].key);
        if (value.empty()) value = GetValueFromParent(PDFEditor::GetIndirectRefFromKey(pageObj, "/Parent"), kBoxes[b].key);
        for (std::size_t p = 0; p < 4; ++p) {
            varboxes[4 * b + p] = value.empty() ? fw::String("0") : PDFEditor::GetArrayValue(value, static_cast<int>(p) + 1);
            fw::Yield();
        }
        if (!value.empty() && kBoxes[b].setsVersion13) lmfo->flag13 = true;
    }
}

bool PDFProcessor::ThereArePageEdits() {
    PropertyListBox& pages = Panel("ListBox4");
    for (const auto& box : kBoxes)
        if (!pages.GetProperty(box.setting).empty()) return true;
    if (pages.GetValueIndex("pagerot") < 5) return true;
    return Panel("ListBox5").GetValueIndex("transtype") < 10;
}

bool PDFProcessor::ProcessPageSettings() {
    PropertyListBox& pages = Panel("ListBox4");
    fw::String page = pageObj;
    PDFDictEdits edits(page);  // the page's edits are written in one pass, before it is stored back
    bool ok = true;
    for (const auto& box : kBoxes) {
        if (!ok) break;
        const fw::String setting = pages.GetProperty(box.setting);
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
        const fw::String rotation = pages.GetProperty("pagerot");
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
    pageObj = std::move(page);
    return ok;
}

}  // namespace quillark
