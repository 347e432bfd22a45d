// Fixture of the job tests: a headless session, a scratch folder with in/ and out/, the test
// application object with its log, a job window, a fixed clock, and helpers that run a job and
// ask outside tools (qpdf, pdfinfo) about what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/FolderItem.h"
#include "framework/headless/HeadlessSession.h"
#include "framework/text/Date.h"
#include "jobs/PDFProcessor.h"
#include "pdf/PDFEditor.h"
#include "support/JobWindow.h"
#include "support/ScratchFolder.h"

namespace quillark::test {

// Standard output of a shell command, and its exit status.
struct CommandResult {
    std::string out;
    int status = -1;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class JobTest : public ::testing::Test {
protected:
    JobTest() {
        fw::Date::SetNowSourceForTests([] { return 3'786'912'000.0 + 14 * 3600 + 7 * 60 + 9; });  // 2024-01-01 14:07:09
        std::filesystem::create_directories(scratch.PathOf("in"));
        std::filesystem::create_directories(scratch.PathOf("out"));
    }
    ~JobTest() override { fw::Date::SetNowSourceForTests({}); }

    std::string InPath(const std::string& name) const { return scratch.PathOf("in/" + name); }
    std::string OutPath(const std::string& name) const { return scratch.PathOf("out/" + name); }
    std::string WriteInput(const std::string& name, const std::string& bytes) const {
        scratch.WriteFile("in/" + name, bytes);
        return InPath(name);
    }
    static fw::String ColonFolder(const std::string& posixFolder) {
        return fw::FolderItem::PosixToColonPath(posixFolder, fw::FolderItem::ItemKind::Folder);
    }
    // Output into out/ without a save dialog.
    void UseOutputFolder() { window->destPath = ColonFolder(scratch.PathOf("out")); }
    // A new window writing into an emptied out/: each row of a table starts from nothing.
    void NewWindowIntoEmptyOutput() {
        std::filesystem::remove_all(scratch.PathOf("out"));
        std::filesystem::create_directories(scratch.PathOf("out"));
        window = fw::Window::Create<JobWindow>();
        UseOutputFolder();
    }
    // The same, with an emptied in/ and an empty log too.
    void NewWindowIntoEmptyFolders() {
        NewWindowIntoEmptyOutput();
        std::filesystem::remove_all(scratch.PathOf("in"));
        std::filesystem::create_directories(scratch.PathOf("in"));
        scratch.WriteFile("log.txt", "");
    }
    // The same, the window giving its inputs ".done" or ".err" after their jobs.
    void NewWindowRenamingInputs() {
        NewWindowIntoEmptyFolders();
        window->Set("afterproc", "Rename input file");
    }

    fw::Ref<PDFProcessor> MakeJob(const std::string& inputPath) {
        auto job = fw::MakeRef<PDFProcessor>();
        job->srcfile = fw::FolderItem::FromPosixPath(inputPath);
        job->SetParent(window);
        return job;
    }
    // A job on a document opened from these bytes (the input file holds them too), for the
    // steps run one at a time.
    fw::Ref<PDFProcessor> OpenedJob(const std::string& bytes, const std::string& name = "a.pdf") {
        auto job = MakeJob(WriteInput(name, bytes));
        job->lmfo = PDFEditor::FromBytes(bytes);
        job->varopenname = name;
        return job;
    }
    // The dictionary of an object's text: from its first "<<" to its last ">>".
    static std::string Dict(const std::string& object) {
        const std::size_t open = object.find("<<");
        const std::size_t close = object.rfind(">>");
        if (open == std::string::npos || close == std::string::npos) return {};
        return object.substr(open, close + 2 - open);
    }

    // Runs one job inline, as a folder run or "newusethreads" off does.
    void RunJob(const std::string& inputPath) { MakeJob(inputPath)->DoRun(); }

    // The log's lines without their date and time.
    std::vector<std::string> LogLines() const {
        // Taken now, not at set-up: a test may switch the locale (and so the date's form) meanwhile.
        const fw::Date now;
        const std::string stamp = now.ShortDate() + " " + now.ShortTime() + ":";
        std::vector<std::string> lines;
        std::istringstream in(scratch.ReadFile("log.txt"));
        std::string line;
        while (std::getline(in, line)) lines.push_back(line.rfind(stamp, 0) == 0 ? line.substr(stamp.size()) : line);
        return lines;
    }
    std::string Log() const {
        std::string all;
        for (const auto& line : LogLines()) all += line + "\n";
        return all;
    }
    std::string Listing(const std::string& sub) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.PathOf(sub)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string all;
        for (const auto& name : names) all += (all.empty() ? "" : " ") + name;
        return all;
    }
    std::string ReadOut(const std::string& name) const { return scratch.ReadFile("out/" + name); }

    // qpdf --check of a file: passes, and names the page count it found.
    static void ExpectQpdfCheckPasses(const std::string& path) {
        const CommandResult check = RunCommand("qpdf --check " + Quoted(path));
        EXPECT_EQ(check.status, 0) << check.out;
    }
    static int QpdfPageCount(const std::string& path) {
        const CommandResult r = RunCommand("qpdf --show-npages " + Quoted(path));
        return r.status == 0 ? std::stoi(r.out) : -1;
    }
    static std::string QpdfJson(const std::string& path, const std::string& keys) {
        return RunCommand("qpdf --json --json-key=" + keys + " " + Quoted(path)).out;
    }
    static std::string Pdfinfo(const std::string& path) { return RunCommand("pdfinfo " + Quoted(path)).out; }
    // The object's text as qpdf shows it.
    static std::string QpdfShowObject(const std::string& path, int number) {
        return RunCommand("qpdf --show-object=" + std::to_string(number) + " " + Quoted(path)).out;
    }

    fw::HeadlessSession session;
    ScratchFolder scratch;
    JobApp app{scratch.PathOf("log.txt")};
    fw::Ref<JobWindow> window = fw::Window::Create<JobWindow>();

private:
};

}  // namespace quillark::test
