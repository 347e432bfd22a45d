// Test entry point: takes the locale from the environment, so that the run under a
// comma-decimal locale really exercises every number conversion.
#include <clocale>
#include <cstdio>
#include <locale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    try {
        std::locale::global(std::locale(""));
    } catch (const std::exception&) {
        // An unknown locale name: keep the classic one.
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);  // LeakSanitizer may leave through _exit
    return result;
}
