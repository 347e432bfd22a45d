// The open, save and select-folder dialogs. Filter holds file-type names joined by ";" (types of
// the FileTypeRegistry); ShowModal and ShowModalWithin give the chosen item, or nil when the user
// cancelled. Like modal windows, they may be shown from the event thread or from a cooperative
// thread, which then waits alone.
#pragma once

#include <string_view>
#include <vector>

#include "framework/files/FileType.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class FolderItem;
class Window;

class FolderItemDialog {
public:
    enum class Kind { Open, Save, SelectFolder };

    virtual ~FolderItemDialog() = default;

    Kind DialogKind() const { return kind_; }
    const String& Title() const { return title_; }
    void SetTitle(std::string_view title) { title_ = String(title); }
    const String& PromptText() const { return promptText_; }
    void SetPromptText(std::string_view text) { promptText_ = String(text); }
    const String& ActionButtonCaption() const { return actionButtonCaption_; }
    void SetActionButtonCaption(std::string_view caption) { actionButtonCaption_ = String(caption); }
    const String& CancelButtonCaption() const { return cancelButtonCaption_; }
    void SetCancelButtonCaption(std::string_view caption) { cancelButtonCaption_ = String(caption); }
    const String& SuggestedFileName() const { return suggestedFileName_; }
    void SetSuggestedFileName(std::string_view name) { suggestedFileName_ = String(name); }
    const String& Filter() const { return filter_; }
    void SetFilter(std::string_view filter) { filter_ = String(filter); }
    Ref<FolderItem> InitialDirectory() const { return initialDirectory_; }
    void SetInitialDirectory(const Ref<FolderItem>& folder) { initialDirectory_ = folder; }
    // Save dialogs: the extension (".pwf") given to a chosen name that has none, before the
    // dialog looks whether that file exists.
    const String& DefaultExtension() const { return defaultExtension_; }
    void SetDefaultExtension(std::string_view extension) { defaultExtension_ = String(extension); }
    // Save dialogs: whether choosing an existing file asks before replacing it. Off for a caller
    // that adds to the file rather than replacing it.
    bool ConfirmsReplace() const { return confirmsReplace_; }
    void SetConfirmsReplace(bool confirm) { confirmsReplace_ = confirm; }
    // The chosen file as a save dialog hands it back: with the default extension when its name
    // has no "." at all.
    Ref<FolderItem> WithDefaultExtension(const Ref<FolderItem>& chosen) const;

    Ref<FolderItem> ShowModal();
    Ref<FolderItem> ShowModalWithin(const Ref<Window>& parent);
    // Whether a file dialog is up: it is modal, as a modal window is.
    static bool AnyShowing();

    // The registered types the filter names; names that are not registered are left out.
    std::vector<FileType> FilterTypes() const;
    // What a dialog offers to show: a filter of several types offers them all together first
    // ("Workflows and PDF files"), then each alone. Types without extensions are left out.
    struct FilterEntry {
        String description;
        std::vector<String> extensions;  // each with its leading "."
    };
    std::vector<FilterEntry> FilterEntries() const;
    // Whether a file passes the filter: an empty filter passes every file; otherwise a file
    // passes when its name ends in an extension of a filter type, or its Mac type is that type's.
    bool Accepts(const FolderItem& file) const;

protected:
    explicit FolderItemDialog(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
    String title_;
    String promptText_;
    String actionButtonCaption_;
    String cancelButtonCaption_;
    String suggestedFileName_;
    String filter_;
    Ref<FolderItem> initialDirectory_;
    String defaultExtension_;
    bool confirmsReplace_ = true;
};

class OpenDialog : public FolderItemDialog {
public:
    OpenDialog() : FolderItemDialog(Kind::Open) {}
};

class SaveAsDialog : public FolderItemDialog {
public:
    SaveAsDialog() : FolderItemDialog(Kind::Save) {}
};

class SelectFolderDialog : public FolderItemDialog {
public:
    SelectFolderDialog() : FolderItemDialog(Kind::SelectFolder) {}
};

}  // namespace fw
