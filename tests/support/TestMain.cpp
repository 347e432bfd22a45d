// Test entry point: takes the locale from the environment, so that the run under a
// comma-decimal locale really exercises every number conversion, and gives the test process
// folders of its own for what programs of one user share: the runtime folder (claims on inputs
// are named by device and inode, which the file system hands out again, so a claim another test
// process holds would keep this one's input), the temporary folder and the state folder, so that
// tests run at once never meet and no test notes files in the user's. A child this process starts
// (a test run again on a display of its own) keeps its parent's folders: the two are one test.
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr const char* kOwnFolderVariable = "QUILLARK_TEST_FOLDER";

// The process's folder, made with runtime/, tmp/ and state/ in it and named in the environment;
// "" when the process keeps its parent's, or none could be made.
std::string MakeOwnFolders() {
    if (std::getenv(kOwnFolderVariable)) return "";
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / "quillark-test-XXXXXX").string();
    if (error || ::mkdtemp(folder.data()) == nullptr) return "";
    for (const char* name : {"runtime", "tmp", "state"}) {
        if (::mkdir((folder + "/" + name).c_str(), 0700) != 0) {
            std::filesystem::remove_all(folder, error);
            return "";
        }
    }
    ::setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    ::setenv(kOwnFolderVariable, folder.c_str(), 1);
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        // An unknown locale name: keep the classic one.
    }
    const std::string ownFolder = MakeOwnFolders();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!ownFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(ownFolder, ignored);
    }
    std::fflush(stdout);  // LeakSanitizer may leave through _exit
    return result;
}
