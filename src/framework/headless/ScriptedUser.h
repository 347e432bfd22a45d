// The person at the keyboard in headless runs. Tests queue answers before the code under test
// asks: each modal window is answered by its title (the first queued answer for that title, in
// queue order), each contextual menu by the next queued choice, each file dialog by its title.
// Something shown that has no queued answer fails at once with std::logic_error, on the thread
// that showed it, so an unexpected question never passes unnoticed. Everything shown is written
// to a transcript.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class Control;
class ContextualMenu;
class FolderItem;
class FolderItemDialog;
class Window;

class ScriptedUser {
public:
    struct Shown {
        enum class Kind { Modal, Menu, FileDialog };
        Kind kind;
        String title;               // window or dialog title; "" for a menu
        std::vector<String> texts;  // static texts of a window, items of a menu, prompt of a dialog
    };

    static ScriptedUser& Instance();

    // Forgets queued answers, the transcript and the beeps.
    void Reset();

    // Modal windows.
    void AnswerModal(std::string_view title, std::string_view buttonCaption);
    // Ticks the check boxes with these captions, then presses the button.
    void AnswerModal(std::string_view title, std::string_view buttonCaption,
                     const std::vector<String>& tickCaptions);
    void AnswerModal(std::string_view title, std::function<void(Window&)> respond);
    // Closes the window without a button (its close box, or Close where it has none).
    void CloseModal(std::string_view title);
    // Leaves the window open; the test answers it later (with Press, for example).
    void HoldModal(std::string_view title);
    // Queued modal answers not used yet.
    int PendingModalAnswers() const { return static_cast<int>(modalAnswers_.size()); }

    // Contextual menus: the next menu chooses the item with this text; "" dismisses it.
    void ChooseFromMenu(std::string_view itemText);
    // File dialogs: nil cancels. The item is the name the user chose: a save dialog adds its
    // default extension, and when it asks before replacing an existing file, the question joins
    // the dialog's texts in the transcript (choosing the file answered it).
    void AnswerFileDialog(std::string_view title, Ref<FolderItem> item);
    static String ReplaceQuestion(std::string_view fileName);
    // Acts while the dialog is up (presses keys elsewhere, say), then answers with the result.
    void RespondToFileDialog(std::string_view title, std::function<Ref<FolderItem>()> respond);

    const std::vector<Shown>& Transcript() const { return transcript_; }
    int Beeps() const { return beeps_; }

    // Redraws that code asked for at once (RefreshRect, Refresh) on open windows.
    struct Refresh {
        String window;   // its title
        String control;  // the control's name; "" for the window itself
        int left = 0;    // in the window's content
        int top = 0;
        int width = 0;
        int height = 0;
    };
    // How many since the last Reset, and the latest of them, oldest first (a job refreshes per
    // page, so only the most recent few hundred are kept).
    int RefreshCount() const { return refreshCount_; }
    const std::deque<Refresh>& RecentRefreshes() const { return refreshes_; }

    // Acting on a window as a person would.
    // Presses the shown, enabled push button with that caption; false when there is none.
    static bool Press(Window& window, std::string_view caption);
    // Clicks the check box with that caption (toggling it); false when there is none.
    static bool ClickCheckBox(Window& window, std::string_view caption);
    // Types into the window: each character, then each special key, goes to the focused control.
    static void TypeKeys(Window& window, std::string_view keys);

    // Backend side.
    void ModalShown(Window& window);
    int MenuShown(ContextualMenu& menu);
    Ref<FolderItem> FileDialogShown(FolderItemDialog& dialog);
    void BeepSounded() { ++beeps_; }
    struct Area {
        int left, top, width, height;
    };
    void RefreshRequested(const Window& window, const Control* control, Area area);

private:
    struct ModalAnswer {
        String title;
        std::function<void(Window&)> respond;  // empty: hold
    };
    struct FileAnswer {
        String title;
        std::function<Ref<FolderItem>()> respond;
    };

    std::deque<ModalAnswer> modalAnswers_;
    std::deque<String> menuChoices_;
    std::deque<FileAnswer> fileAnswers_;
    std::vector<Shown> transcript_;
    int beeps_ = 0;
    std::deque<Refresh> refreshes_;
    int refreshCount_ = 0;
};

}  // namespace fw
