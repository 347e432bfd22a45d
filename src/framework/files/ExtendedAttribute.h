// Extended attributes of a file (names in the "user." namespace), read and set by path or, for a
// new file not yet in place, through its descriptor: what the program notes on a file travels
// with the file, whoever looks at it. Where the file system keeps none they are Unsupported.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

class ExtendedAttribute {
public:
    enum class Outcome { Set, Unsupported, Failed };

    // The value; nothing when the file has no attribute of that name, is missing, or its file
    // system keeps none. Links are followed.
    static std::optional<std::string> Get(const std::string& posixPath, std::string_view name);
    static Outcome Set(const std::string& posixPath, std::string_view name, std::string_view value);
    static Outcome SetOn(int descriptor, std::string_view name, std::string_view value);
    // Whether the file system of that file or folder keeps them, as a read of a name no file has
    // tells; true when it cannot tell (the path is missing).
    static bool KeptOn(const std::string& posixPath);

    // While it lives, every file behaves as on a file system that keeps no extended attributes,
    // so that tests reach what is done there.
    class UnsupportedForTests {
    public:
        explicit UnsupportedForTests(bool unsupported = true);
        ~UnsupportedForTests();
        UnsupportedForTests(const UnsupportedForTests&) = delete;
        UnsupportedForTests& operator=(const UnsupportedForTests&) = delete;

    private:
        bool was_;
    };
};

}  // namespace fw
