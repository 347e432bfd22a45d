// Test entry point: takes the locale from the environment, so that the run under a
// comma-decimal locale really exercises every number conversion, and gives the run a state
// folder of its own, so that no test notes files in the user's.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        // An unknown locale name: keep the classic one.
    }
    std::string state = (std::filesystem::temp_directory_path() / "quillark-test-state-XXXXXX").string();
    const bool ownState = ::mkdtemp(state.data()) != nullptr;
    if (ownState) ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (ownState) {
        std::error_code ignored;
        std::filesystem::remove_all(state, ignored);
    }
    std::fflush(stdout);  // LeakSanitizer may leave through _exit
    return result;
}
