// The other half of a test that runs in a child process: this test program started again with
// only that half's tests, and a variable in its environment by which they know they are the child.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace quillark::test {

// Starts this program again with --gtest_filter=`filter` and `variable`=1 added to its
// environment, and waits for it. `beforeStart`, when given, runs in the child before the program
// starts again (only calls that are safe after a fork: unshare, mount, access); a code other than
// 0 that it returns ends the child with that code. Gives the child's exit code; -1 when it did not
// exit.
inline int RunTestChild(std::string_view filter, std::string_view variable, int (*beforeStart)() = nullptr) {
    std::vector<std::string> variables;
    for (char** each = environ; *each != nullptr; ++each) variables.emplace_back(*each);
    variables.push_back(std::string(variable) + "=1");
    std::vector<char*> environment;
    for (std::string& each : variables) environment.push_back(each.data());
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filterOption = "--gtest_filter=" + std::string(filter);
    char* arguments[] = {program.data(), filterOption.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (beforeStart) {
            if (const int code = beforeStart(); code != 0) ::_exit(code);
        }
        ::execve(program.c_str(), arguments, environment.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace quillark::test
