// A started application in a scratch home: its own Preferences folder, application folder and
// resources folder, a headless session, and workflow windows light enough for tests of the
// application shell (a file named "*.pwf" loads into one and names it; anything else fails).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/BundlePictures.h"
#include "app/FileTypes.h"
#include "app/MainApp.h"
#include "framework/files/FolderItem.h"
#include "framework/files/SpecialFolder.h"
#include "framework/headless/HeadlessSession.h"
#include "framework/text/Text.h"
#include "framework/ui/Window.h"
#include "support/ScratchFolder.h"

namespace quillark::test {

class LightWorkflowWindow : public fw::Window {
public:
    bool dataDirty = false;
    // What the window enables at a menu update while it is in front.
    std::function<void()> enableMenuItems;

protected:
    void Event_EnableMenuItems() override {
        if (enableMenuItems) enableMenuItems();
    }
    void Event_Close() override {
        if (AppServices* app = AppServices::Installed()) app->CloseChildWindow(this);
    }
};

class LightMainApp : public MainApp {
public:
    using MainApp::MainApp;
    using MainApp::Event_Close;
    using MainApp::Event_Open;

    fw::Ref<LightWorkflowWindow> WindowAt(int index) const { return fw::RefCast<LightWorkflowWindow>(wfs.at(index)); }

protected:
    fw::Ref<fw::Window> CreateWorkflowWindow() override {
        auto window = fw::Window::Create<LightWorkflowWindow>();
        window->SetTitle("Workflow");
        return window;
    }
    bool LoadWorkflowInto(const fw::Ref<fw::Window>& window, const fw::Ref<fw::FolderItem>& file) override {
        if (!file->Exists() || !fw::Equals(fw::Right(file->Name(), 4), ".pwf")) return false;
        window->SetTitle(file->Name());
        return true;
    }
    bool HasUnsavedChanges(const fw::Ref<fw::Window>& window) const override {
        return fw::RefCast<LightWorkflowWindow>(window)->dataDirty;
    }
    void MarkUnchanged(const fw::Ref<fw::Window>& window) override {
        fw::RefCast<LightWorkflowWindow>(window)->dataDirty = false;
    }
};

class AppFixture : public ::testing::Test {
protected:
    AppFixture() {
        for (const char* folder : {"config", "app", "resources", "docs"})
            std::filesystem::create_directories(scratch.PathOf(folder));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Preferences, Item("config"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::ApplicationFolder, Item("app"));
        fw::SpecialFolder::SetForTests(fw::SpecialFolder::Kind::Resources, Item("resources"));
        BundlePictures::ForgetForTests();
        FileTypes::Register();
    }
    ~AppFixture() override {
        app.reset();
        fw::SpecialFolder::ResetForTests();
        BundlePictures::ForgetForTests();
    }

    // Open event, then NewDocument or OpenDocument for each document.
    LightMainApp& Start(const std::vector<fw::Ref<fw::FolderItem>>& documents = {}) {
        app = std::make_unique<LightMainApp>();
        app->Start(documents);
        return *app;
    }

    fw::Ref<fw::FolderItem> Item(const std::string& relativePath) const {
        return fw::FolderItem::FromPosixPath(scratch.PathOf(relativePath));
    }
    // A workflow file the light windows load.
    fw::Ref<fw::FolderItem> WorkflowFile(const std::string& name) const {
        scratch.WriteFile("docs/" + name, "workflow");
        return Item("docs/" + name);
    }
    // The titles of the Window menu's entries with their Cmd keys, "title|key".
    std::vector<std::string> WindowEntries() const {
        std::vector<std::string> entries;
        for (std::size_t i = 1; i < app->openwindows.size(); ++i)
            entries.push_back(app->openwindows[i]->Text() + "|" + app->openwindows[i]->CommandKey());
        return entries;
    }

    ScratchFolder scratch;
    fw::HeadlessSession session;
    std::unique_ptr<LightMainApp> app;
};

}  // namespace quillark::test
