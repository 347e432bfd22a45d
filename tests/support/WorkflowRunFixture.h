// Fixture of the tests that run workflows in a real workflow window: a headless session (manual
// clock, deterministic scheduler, scripted user), a scratch folder with in/, out/ and watch/, the
// test application object with a real log file, and helpers that make PDF files and set the
// window up for watching or for folder runs without going through the folder dialogs.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/FolderItem.h"
#include "framework/text/Date.h"
#include "framework/headless/HeadlessSession.h"
#include "framework/runtime/Scheduler.h"
#include "support/ScratchFolder.h"
#include "support/TestPdf.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowWindow.h"

namespace quillark::test {

class WorkflowRunTest : public ::testing::Test {
protected:
    WorkflowRunTest() {
        for (const char* folder : {"in", "out", "watch"}) std::filesystem::create_directories(scratch.PathOf(folder));
        app.logfile = fw::FolderItem::FromPosixPath(scratch.PathOf("log.txt"));
        app.namestring = "Quillark test";
        app.prefs->Set("newusethreads", true);
        app.prefs->Set("afterprocnowarn", true);
        fw::Date::SetNowSourceForTests([] { return 3'786'825'600.0 + 14 * 3600 + 7 * 60 + 9; });  // 2024-01-01 14:07:09
        const fw::Date now;
        stamp_ = now.ShortDate() + " " + now.ShortTime() + ":";
    }
    ~WorkflowRunTest() override { fw::Date::SetNowSourceForTests({}); }

    static fw::String Colon(const std::string& posixPath, bool isFolder) {
        return fw::FolderItem::PosixToColonPath(posixPath, isFolder ? fw::FolderItem::ItemKind::Folder : fw::FolderItem::ItemKind::File);
    }
    fw::Ref<fw::FolderItem> Item(const std::string& relative) const {
        return fw::FolderItem::FromPosixPath(scratch.PathOf(relative));
    }
    void WritePdf(const std::string& relative, int pages = 1) const {
        std::filesystem::create_directories(std::filesystem::path(scratch.PathOf(relative)).parent_path());
        scratch.WriteFile(relative, TestPdf::Simple(pages));
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(scratch.PathOf(relative)); }
    // Each folder of the scratch folder there and empty, as for the next case of a table.
    void EmptyFolders(std::initializer_list<const char*> folders) const {
        for (const char* folder : folders) {
            std::filesystem::remove_all(scratch.PathOf(folder));
            std::filesystem::create_directories(scratch.PathOf(folder));
        }
    }

    // Settings applied as a loaded file applies them: the panels' rules run, but no folder
    // dialog opens and nothing is forced.
    void Configure(const std::vector<std::pair<std::string, std::string>>& settings) {
        window->loadmode = true;
        for (const auto& [key, value] : settings) {
            for (PropertyListBox* panel : {window->ListBox2.Get(), window->ListBox3.Get(), window->ListBox4.Get(),
                                           window->ListBox5.Get()}) {
                bool found = false;
                for (int row = 0; row < panel->ListCount(); ++row)
                    if (fw::Equals(panel->Cell(row, PropertyListBox::KeyColumn), key)) found = true;
                if (found) panel->SetProperty(key, value);
            }
        }
        window->loadmode = false;
    }
    void OutputTo(const std::string& folder) { window->destPath = Colon(scratch.PathOf(folder), true); }
    // A window set to watch watch/ (ready, mode 1), its outputs going to out/.
    void WatchFolder(const std::string& afterproc = "Do nothing with input file") {
        window->sourcePath = Colon(scratch.PathOf("watch"), true);
        OutputTo("out");
        Configure({{"inputtype", "Watching folder"}, {"afterproc", afterproc}, {"outputtype", "Destination folder"}});
        window->SetRunMode(WorkflowWindow::RunModeReady);
    }
    // One second of the manual clock: one poll of the watched folder, then the fibers run.
    void Tick() {
        session.AdvanceClock(std::chrono::milliseconds(1000));
        session.RunUntilIdle();
    }

    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        if (!Exists("log.txt")) return lines;
        std::istringstream in(scratch.ReadFile("log.txt"));
        std::string line;
        while (std::getline(in, line)) lines.push_back(line.rfind(stamp_, 0) == 0 ? line.substr(stamp_.size()) : line);
        return lines;
    }
    std::string Listing(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.PathOf(folder)))
            names.push_back(std::filesystem::relative(entry.path(), scratch.PathOf(folder)).string());
        std::sort(names.begin(), names.end());
        std::string all;
        for (const auto& name : names) all += (all.empty() ? "" : " ") + name;
        return all;
    }

    fw::HeadlessSession session;
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    ScratchFolder scratch;
    WorkflowTestApp app;
    fw::Ref<WorkflowWindow> window = fw::Window::Create<WorkflowWindow>();

private:
    std::string stamp_;
};

}  // namespace quillark::test
