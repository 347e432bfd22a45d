// The application object for workflow-window tests: the real preferences store (without a file)
// and log, no pictures for the run strip, and a record of the windows that asked to leave the
// Window menu.
#pragma once

#include <vector>

#include "framework/ui/Window.h"
#include "shared/AppServices.h"
#include "shared/PrefsManager.h"

namespace quillark::test {

class WorkflowTestApp : public AppServices {
public:
    WorkflowTestApp() { prefs = fw::MakeRef<PrefsManager>(); }

    void OpenWorkflow(const fw::Ref<fw::FolderItem>&) override {}
    void CloseChildWindow(fw::Window* window) override { closedWindows.push_back(window); }
    fw::Ref<fw::Picture> start() override { return nullptr; }
    fw::Ref<fw::Picture> stop() override { return nullptr; }

    std::vector<fw::Window*> closedWindows;
};

}  // namespace quillark::test
