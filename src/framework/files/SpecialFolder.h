// The folders the system keeps for the application: temporary files ($TMPDIR, else /tmp),
// preferences ($XDG_CONFIG_HOME, else ~/.config), state kept between sessions ($XDG_STATE_HOME,
// else ~/.local/state), the application's own folder (the executable's), its resources
// (resources/ beside the executable) and the user's runtime folder, shared by all the user's
// programs on this machine whatever their other folders ($XDG_RUNTIME_DIR, else a folder of this
// user's own in the temporary folder). Each is nil when unavailable. Tests point any of them at
// folders of their own.
#pragma once

#include "framework/files/FolderItem.h"
#include "framework/core/Ref.h"

#include <string>

namespace fw {

class SpecialFolder {
public:
    enum class Kind { Temporary, Preferences, ApplicationFolder, Resources, State, Runtime };

    static Ref<FolderItem> Temporary();
    // Created (for this user only) when it is missing, as a new account may not have it yet.
    static Ref<FolderItem> Preferences();
    // Created as Preferences is.
    static Ref<FolderItem> State();
    static Ref<FolderItem> ApplicationFolder();
    static Ref<FolderItem> Resources();
    // Only a folder this user owns and no one else may write in.
    static Ref<FolderItem> Runtime();
    // The same; when there is none, `refusal` says which folder was refused and why ("/tmp/
    // quillark-1000 belongs to another user").
    static Ref<FolderItem> Runtime(std::string& refusal);
    static Ref<FolderItem> Get(Kind kind);

    // Replaces the folder of that kind until ResetForTests; nil makes it unavailable.
    static void SetForTests(Kind kind, Ref<FolderItem> folder);
    static void ResetForTests();
};

}  // namespace fw
