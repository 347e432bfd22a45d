/*
 * Answers come from three queues the test fills, and each answer is taken out before it runs, so
 * it serves one showing only. Every modal, menu or dialog shown is first added to the transcript,
 * then answered or failed with std::logic_error. Press, ClickCheckBox and TypeKeys act through the
 * controls' own user entry points, so a response behaves as a person's input would. Refresh
 * requests are counted in full but only a bounded tail is stored.
 */
#include "framework/headless/ScriptedUser.h"

#include <limits>
#include <stdexcept>

#include "framework/ui/CheckBox.h"
#include "framework/ui/Control.h"
#include "framework/ui/ContextualMenu.h"
#include "framework/files/FolderItem.h"
#include "framework/ui/FolderItemDialog.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/Window.h"

namespace fw {

ScriptedUser& ScriptedUser::Instance() {
    static ScriptedUser user;
    return user;
}

// Clears the transcript, queues and counters together, so no state from a previous test is left
// behind.
void ScriptedUser::Reset() {
    modalAnswers_.clear();
    menuChoices_.clear();
    fileAnswers_.clear();
    transcript_.clear();
    beeps_ = 0;
    refreshes_.clear();
    refreshCount_ = 0;
}

void ScriptedUser::RefreshRequested(const Window& window, const Control* control, Area area) {
    constexpr std::size_t kKept = 256;
    // The count saturates at the int maximum instead of overflowing.
    if (refreshCount_ < std::numeric_limits<int>::max()) ++refreshCount_;
    // At most kKept entries are stored: the 257th request drops the oldest before it is added, so
    // the deque stays at 256.
    if (refreshes_.size() == kKept) refreshes_.pop_front();
    refreshes_.push_back({window.Title(), control ? control->Name() : String(), area.left, area.top, area.width,
                          area.height});
}

void ScriptedUser::AnswerModal(std::string_view title, std::string_view buttonCaption) {
    AnswerModal(title, buttonCaption, {});
}

// The views are copied into Strings first, because the lambda runs later, when the memory they
// refer to may be gone.
void ScriptedUser::AnswerModal(std::string_view title, std::string_view buttonCaption,
                               const std::vector<String>& tickCaptions) {
    String caption(buttonCaption);
    String windowTitle(title);
    AnswerModal(title, [caption, tickCaptions, windowTitle](Window& window) {
        for (const String& tick : tickCaptions) {
            // The boxes are ticked in the order given and before the button is pressed; a missing
            // box throws before any button is pressed.
            if (!ClickCheckBox(window, tick))
                throw std::logic_error("scripted user: the window \"" + windowTitle + "\" has no check box \"" +
                                       tick + "\" to tick");
        }
        if (!Press(window, caption))
            throw std::logic_error("scripted user: the window \"" + windowTitle + "\" has no button \"" + caption +
                                   "\" to press");
    });
}

void ScriptedUser::AnswerModal(std::string_view title, std::function<void(Window&)> respond) {
    modalAnswers_.push_back({String(title), std::move(respond)});
}

void ScriptedUser::CloseModal(std::string_view title) {
    // The close box goes through UserClose, as a person's click would; a window without one is
    // closed directly.
    AnswerModal(title, [](Window& window) {
        if (window.CloseButton()) window.UserClose();
        else window.Close();
    });
}

// An empty respond marks a hold: ModalShown removes the entry and returns without touching the
// window.
void ScriptedUser::HoldModal(std::string_view title) { modalAnswers_.push_back({String(title), nullptr}); }

void ScriptedUser::ChooseFromMenu(std::string_view itemText) { menuChoices_.emplace_back(itemText); }

void ScriptedUser::AnswerFileDialog(std::string_view title, Ref<FolderItem> item) {
    // The item is moved into the lambda, so each call to the answer returns that same item.
    fileAnswers_.push_back({String(title), [item = std::move(item)] { return item; }});
}

void ScriptedUser::RespondToFileDialog(std::string_view title, std::function<Ref<FolderItem>()> respond) {
    fileAnswers_.push_back({String(title), std::move(respond)});
}

// Controls are searched in window order and only the first match is pressed; a hidden or disabled
// button with that caption is passed over.
bool ScriptedUser::Press(Window& window, std::string_view caption) {
    for (int i = 0, n = window.ControlCount(); i < n; ++i) {
        auto button = RefCast<PushButton>(window.ControlAt(i));
        if (button && button->Caption() == caption && button->AcceptsInput()) {
            button->UserPress();
            return true;
        }
    }
    return false;
}

bool ScriptedUser::ClickCheckBox(Window& window, std::string_view caption) {
    for (int i = 0, n = window.ControlCount(); i < n; ++i) {
        auto box = RefCast<CheckBox>(window.ControlAt(i));
        if (box && box->Caption() == caption && box->AcceptsInput()) {
            box->UserToggle();
            return true;
        }
    }
    return false;
}

void ScriptedUser::TypeKeys(Window& window, std::string_view keys) {
    for (std::size_t i = 0; i < keys.size();) {
        // Steps by the byte length of the next character, but always by at least 1 byte, so the
        // loop advances even when LenB gives 0.
        const std::size_t n = static_cast<std::size_t>(std::max(1, LenB(Left(keys.substr(i), 1))));
        window.UserKey(keys.substr(i, n));
        i += n;
    }
}

void ScriptedUser::ModalShown(Window& window) {
    // The static texts are recorded before any answer runs, so the transcript holds what was on
    // screen when the window first appeared.
    Shown shown{Shown::Kind::Modal, window.Title(), {}};
    for (int i = 0, n = window.ControlCount(); i < n; ++i)
        if (auto text = RefCast<StaticText>(window.ControlAt(i)); text && text->IsShown())
            shown.texts.push_back(text->Text());
    transcript_.push_back(shown);

    // Scans from the front, so with two answers queued for one title the earlier one is used
    // first.
    for (auto it = modalAnswers_.begin(); it != modalAnswers_.end(); ++it) {
        if (!Equals(it->title, window.Title())) continue;
        // The response is moved out and its entry erased before it runs, so a modal it opens in
        // turn cannot reuse the same answer.
        auto respond = std::move(it->respond);
        modalAnswers_.erase(it);
        if (respond) respond(window);
        return;
    }
    // Nobody would ever answer: fail here rather than wait for ever.
    throw std::logic_error("scripted user: a modal window titled \"" + window.Title() +
                           "\" was shown and no answer was queued for it");
}

// Choices are used strictly in queue order, whatever the menu holds; the menu's items go into the
// transcript even when no choice is queued.
int ScriptedUser::MenuShown(ContextualMenu& menu) {
    Shown shown{Shown::Kind::Menu, "", {}};
    for (const auto& item : menu.Items()) shown.texts.push_back(item.text);
    transcript_.push_back(shown);
    if (menuChoices_.empty())
        throw std::logic_error("scripted user: a contextual menu was shown and no choice was queued for it");
    const String choice = menuChoices_.front();
    menuChoices_.pop_front();
    // An empty choice dismisses the menu and reports -1.
    if (choice.empty()) return -1;
    // The returned index counts separators too, so it is the item's position in Items(); a
    // separator is never matched even if its text equals the choice.
    for (int i = 0; i < menu.Count(); ++i) {
        const auto& item = menu.Items()[static_cast<std::size_t>(i)];
        if (!item.separator && item.text == choice) return i;
    }
    throw std::logic_error("scripted user: the contextual menu has no item \"" + choice + "\"");
}

String ScriptedUser::ReplaceQuestion(std::string_view name) {
    return String(name) + " already exists. Do you want to replace it?";
}

Ref<FolderItem> ScriptedUser::FileDialogShown(FolderItemDialog& dialog) {
    transcript_.push_back({Shown::Kind::FileDialog, dialog.Title(), {dialog.PromptText()}});
    // An index rather than a reference, because a response that shows more pushes onto transcript_
    // and may reallocate it.
    const std::size_t shownAt = transcript_.size() - 1;  // a response may show more meanwhile
    for (auto it = fileAnswers_.begin(); it != fileAnswers_.end(); ++it) {
        if (!Equals(it->title, dialog.Title())) continue;
        auto respond = std::move(it->respond);
        fileAnswers_.erase(it);
        // The default extension is applied to whatever the response returns before the replace
        // check, so the check looks at the name the dialog would really use.
        Ref<FolderItem> item = dialog.WithDefaultExtension(respond());
        // The question a save dialog asks about an existing file; choosing the file answers it.
        if (item && dialog.DialogKind() == FolderItemDialog::Kind::Save && dialog.ConfirmsReplace() && item->Exists())
            transcript_[shownAt].texts.push_back(ReplaceQuestion(item->Name()));
        return item;
    }
    throw std::logic_error("scripted user: a file dialog titled \"" + dialog.Title() +
                           "\" was shown and no answer was queued for it");
}

}  // namespace fw
