// The architecture as a rule the suite checks: every #include line under src/ is read and held
// against the layers each folder may depend on, so a wrong direction fails here, with its file and
// line, rather than surfacing later as a library that cannot be linked or tested on its own.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillark::test {
namespace {

namespace fs = std::filesystem;

// The folders (rooted at src/) that the files of each folder may include. A folder not listed
// here has no rule and fails the test, so a new subsystem must say where it stands.
const std::map<std::string, std::set<std::string>>& AllowedIncludes() {
    // The four folders every layer above core and text may build on; framework/files and
    // framework/runtime each get this set as their rule, so they may include each other.
    static const std::set<std::string> base = {"framework/core", "framework/text", "framework/files",
                                               "framework/runtime"};
    // Base plus graphics, menus and ui, built once by the lambda on first use; the UI-facing
    // layers start from it.
    static const std::set<std::string> model = [] {
        auto m = base;
        m.insert({"framework/graphics", "framework/menus", "framework/ui"});
        return m;
    }();
    // Takes the set by value, so adding folders never changes base or model for the other rules.
    auto with = [](std::set<std::string> set, std::initializer_list<const char*> more) {
        for (const char* folder : more) set.insert(folder);
        return set;
    };
    // Each layer lists itself where its files may include one another. Backend folders appear in
    // no other layer's list, and script has neither files nor runtime, so "script on files" in the
    // checker test is forbidden.
    static const std::map<std::string, std::set<std::string>> rules = {
        {"framework/core", {"framework/core"}},
        {"framework/text", {"framework/core", "framework/text"}},
        {"framework/files", base},
        {"framework/runtime", base},
        {"framework/script", {"framework/core", "framework/text", "framework/script"}},
        {"framework/graphics", with(base, {"framework/graphics"})},
        {"framework/menus", with(base, {"framework/graphics", "framework/menus"})},
        {"framework/ui", model},
        {"framework/headless", with(model, {"framework/headless"})},
        {"framework/qt", with(model, {"framework/qt"})},
        {"shared", with(model, {"shared"})},
        {"pdf", with(base, {"pdf"})},
        {"propertylist", with(model, {"shared", "propertylist"})},
        {"jobs", with(model, {"framework/script", "shared", "pdf", "propertylist", "jobs"})},
        {"workflow", with(model, {"framework/script", "shared", "pdf", "propertylist", "jobs", "workflow"})},
        {"app", with(model, {"framework/script", "shared", "pdf", "propertylist", "jobs", "workflow", "app"})},
    };
    // Built on the first call and shared by every later one.
    return rules;
}

// The program's entry point is the one place outside the backend that picks a backend.
bool MayIncludeBackend(const std::string& file) { return file == "app/main.cpp"; }

// One include directive as read: line counts from 1, target is the text between the delimiters,
// and angled is true for <...>.
struct Include {
    std::string file;  // rooted at src/
    int line;
    std::string target;
    bool angled;
};

// "framework/ui/Window.h" -> "framework/ui"; "pdf/PDFEditor.h" -> "pdf".
std::string FolderOf(const std::string& path) {
    // A path with no slash, such as a file straight under src/, gives an empty folder, which has
    // no rule and so is reported.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The layer a file or include belongs to: its folder, but only two levels under framework/.
std::string LayerOf(const std::string& path) {
    // Example: "framework/ui/detail/X.h" has folder "framework/ui/detail"; the search below starts
    // at index 10, just past "framework/", finds the slash at 12 and cuts to "framework/ui".
    // "jobs/sub/X.h" cuts at its first slash to "jobs".
    std::string folder = FolderOf(path);
    if (folder.rfind("framework/", 0) == 0) {
        const auto second = folder.find('/', 10);
        if (second != std::string::npos) folder.resize(second);
    } else if (const auto slash = folder.find('/'); slash != std::string::npos) {
        folder.resize(slash);
    }
    return folder;
}

bool IsQtHeader(const std::string& target) {
    // Catches names like "QWidget" and "QtCore/QString", but not "Quill.h" or a lone "Q".
    return target.size() > 1 && target[0] == 'Q' && ((target[1] >= 'A' && target[1] <= 'Z') || target[1] == 't');
}

// The scan is textual, so includes inside disabled preprocessor branches are checked too.
std::vector<Include> ReadIncludes(const fs::path& root, const fs::path& file) {
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string text;
    int number = 0;
    const std::string relative = fs::relative(file, root).generic_string();
    while (std::getline(in, text)) {
        ++number;
        auto start = text.find_first_not_of(" \t");
        // Only lines whose first non-blank text is exactly "#include"; "# include" with a space is
        // not seen.
        if (start == std::string::npos || text.compare(start, 8, "#include") != 0) continue;
        // Lines that include through a macro have no quote or angle bracket and are skipped.
        const auto open = text.find_first_of("\"<", start + 8);
        if (open == std::string::npos) continue;
        const char close = text[open] == '<' ? '>' : '"';
        const auto end = text.find(close, open + 1);
        // An unterminated include is skipped rather than reported.
        if (end == std::string::npos) continue;
        // The path is made relative with '/' separators so FolderOf and LayerOf split it the same
        // way on every platform.
        includes.push_back({relative, number, text.substr(open + 1, end - open - 1), text[open] == '<'});
    }
    return includes;
}

// Every broken rule of one include, as "file:line: reason".
std::vector<std::string> Violations(const Include& include) {
    std::vector<std::string> found;
    auto report = [&](const std::string& why) {
        found.push_back(include.file + ":" + std::to_string(include.line) + ": " + why);
    };
    const std::string layer = LayerOf(include.file);
    // Angled includes are held only to the Qt rule; standard and system headers pass in any layer.
    if (include.angled) {
        if (IsQtHeader(include.target) && layer != "framework/qt") report("Qt header <" + include.target + "> outside framework/qt");
        return found;
    }
    // A quoted include must name a folder under src/: "PDFLexer.h" or "../x/Y.h" is reported, and
    // no layer rule is tried.
    if (include.target.find('/') == std::string::npos || include.target.rfind("../", 0) == 0) {
        report("\"" + include.target + "\" is not rooted at src/");
        return found;
    }
    const auto& rules = AllowedIncludes();
    const auto rule = rules.find(layer);
    // A folder with no entry in the rules fails, as in the "unknown folder" case.
    if (rule == rules.end()) {
        report("folder " + layer + " has no layering rule");
        return found;
    }
    const std::string target = LayerOf(include.target);
    const bool backend = target == "framework/headless" || target == "framework/qt";
    // Only the entry point may include a backend, even though app's own rule does not list one.
    if (backend && MayIncludeBackend(include.file)) return found;
    if (!rule->second.count(target)) report(layer + " may not include " + include.target);
    return found;
}

std::vector<std::string> CheckTree(const fs::path& root) {
    std::vector<std::string> found;
    // Only .h and .cpp files are read; headers or sources with other extensions are not checked.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        for (const auto& include : ReadIncludes(root, entry.path())) {
            for (auto& violation : Violations(include)) found.push_back(std::move(violation));
        }
    }
    // Sorting makes the report independent of the order the directory walk visits files.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(LayeringTest, EveryIncludeUnderSrcPointsDownTheLayers) {
    // QUILLARK_SOURCE_ROOT must be given by the build; the test stops if src/ is not found under
    // it.
    const fs::path root = fs::path(QUILLARK_SOURCE_ROOT) / "src";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    std::ostringstream list;
    const auto found = CheckTree(root);
    for (const auto& violation : found) list << "  " << violation << "\n";
    // Every violation goes into one failure message, so a single run lists them all.
    EXPECT_TRUE(found.empty()) << found.size() << " forbidden includes:\n" << list.str();
}

// The checker itself, on includes written as they must not be.
TEST(LayeringTest, RulesCatchEachForbiddenDirection) {
    struct Case {
        const char* name;
        Include include;
        bool forbidden;
    };
    const Case cases[] = {
        {"Qt in the model", {"framework/ui/Window.cpp", 1, "QWidget", true}, true},
        {"Qt in the backend", {"framework/qt/QtBackend.cpp", 1, "QWidget", true}, false},
        {"standard header anywhere", {"pdf/PDFEditor.cpp", 1, "string", true}, false},
        {"model on headless", {"framework/ui/UiBackend.cpp", 1, "framework/headless/HeadlessUi.h", false}, true},
        {"model on qt", {"shared/StandardDialog.cpp", 1, "framework/qt/QtBackend.h", false}, true},
        {"pdf on the UI model", {"pdf/PDFEditor.cpp", 1, "framework/ui/Window.h", false}, true},
        {"pdf on shared", {"pdf/PDFEditor.cpp", 1, "shared/CommonLib.h", false}, true},
        {"pdf on base", {"pdf/PDFEditor.cpp", 1, "framework/files/FolderItem.h", false}, false},
        {"script on the UI model", {"framework/script/RbScript.cpp", 1, "framework/ui/Window.h", false}, true},
        {"script on files", {"framework/script/RbScript.cpp", 1, "framework/files/FolderItem.h", false}, true},
        {"text on files", {"framework/text/Text.cpp", 1, "framework/files/FolderItem.h", false}, true},
        {"core on text", {"framework/core/Ref.h", 1, "framework/text/Text.h", false}, true},
        {"text on core", {"framework/text/Date.h", 1, "framework/core/Ref.h", false}, false},
        {"bare include", {"pdf/PDFEditor.cpp", 1, "PDFLexer.h", false}, true},
        {"entry point on qt", {"app/main.cpp", 1, "framework/qt/QtBackend.h", false}, false},
        {"unknown folder", {"somewhere/X.cpp", 1, "framework/core/Ref.h", false}, true},
    };
    // Each case checks only whether any violation is found, not its wording.
    for (const auto& c : cases) {
        EXPECT_EQ(!Violations(c.include).empty(), c.forbidden) << c.name;
    }
}

}  // namespace
}  // namespace quillark::test
