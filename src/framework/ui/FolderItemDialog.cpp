/*
 * Runs file dialogs through the current backend while counting how many are open. It also derives
 * three things from the semicolon-separated filter: the known file types, the entries a dialog
 * offers, and whether a file passes.
 */
#include "framework/ui/FolderItemDialog.h"

#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "framework/ui/UiBackend.h"
#include "framework/ui/Window.h"

namespace fw {

namespace {
int showing = 0;

Ref<FolderItem> Run(FolderItemDialog& dialog, Window* parent) {
    // The counter is decremented in a destructor, so it drops even when the dialog run exits by an
    // exception; nested dialogs each count once.
    struct Showing {
        Showing() { ++showing; }
        ~Showing() { --showing; }
    } up;
    return UiBackend::Current().RunFileDialog(dialog, parent);
}
}  // namespace

Ref<FolderItem> FolderItemDialog::ShowModal() { return Run(*this, nullptr); }

Ref<FolderItem> FolderItemDialog::ShowModalWithin(const Ref<Window>& parent) { return Run(*this, parent.Get()); }

bool FolderItemDialog::AnyShowing() { return showing > 0; }

Ref<FolderItem> FolderItemDialog::WithDefaultExtension(const Ref<FolderItem>& chosen) const {
    // Only a Save dialog with a default extension changes the choice, and only for a name without
    // a dot. With an extension text of .txt, report becomes the sibling report.txt when the parent
    // yields it; otherwise the choice stays.
    if (!chosen || defaultExtension_.empty() || kind_ != Kind::Save) return chosen;
    const String name = chosen->Name();
    if (name.find('.') != String::npos) return chosen;
    Ref<FolderItem> parent = chosen->Parent();
    if (!parent) return chosen;
    Ref<FolderItem> named = parent->Child(name + defaultExtension_);
    return named ? named : chosen;
}

std::vector<FileType> FolderItemDialog::FilterTypes() const {
    std::vector<FileType> types;
    const int count = CountFields(filter_, ";");
    for (int i = 1; i <= count; ++i) {
        // Names are trimmed, blanks are skipped, and names the registry does not know are dropped;
        // order and duplicates are kept.
        const String name = Trim(NthField(filter_, ";", i));
        if (name.empty()) continue;
        if (auto type = FileTypeRegistry::Find(name)) types.push_back(*type);
    }
    return types;
}

std::vector<FolderItemDialog::FilterEntry> FolderItemDialog::FilterEntries() const {
    std::vector<FilterEntry> entries;
    for (const FileType& type : FilterTypes())
        if (!type.Extensions().empty()) entries.push_back({type.Description(), type.Extensions()});
    // With two or more entries, a combined entry goes first holding every extension. Types
    // described as Text, HTML and CSV give a description of Text, HTML and CSV.
    if (entries.size() < 2) return entries;
    FilterEntry all;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) all.description += i + 1 == entries.size() ? " and " : ", ";
        all.description += entries[i].description;
        all.extensions.insert(all.extensions.end(), entries[i].extensions.begin(), entries[i].extensions.end());
    }
    entries.insert(entries.begin(), std::move(all));
    return entries;
}

bool FolderItemDialog::Accepts(const FolderItem& file) const {
    // A blank filter accepts everything; a filter that names no registered type accepts nothing.
    if (Trim(filter_).empty()) return true;
    const String name = file.Name();
    for (const FileType& type : FilterTypes()) {
        if (type.HasExtensionOf(name)) return true;
        if (!type.MacType().empty() && Equals(file.MacType(), type.MacType())) return true;
    }
    return false;
}

}  // namespace fw
