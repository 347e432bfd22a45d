// Stands in for the program until its application shell is built.
#include <cstdio>

int main() {
    std::puts("Quillark: the libraries are built, but the program itself is not there yet.");
    return 0;
}
