// The unnamed scratch file: what is written is read back, no name is ever left in its folder, and
// a folder where it cannot be made gives none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/files/SpecialFolder.h"
#include "framework/files/TemporaryFile.h"
#include "support/ScratchFolder.h"

namespace fw {
namespace {

std::size_t Entries(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(TemporaryFile, ReadsBackWhatIsWrittenAndLeavesNoName) {
    const quillark::test::ScratchFolder folder;
    {
        auto file = TemporaryFile::Create(folder.Path());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Entries(folder.Path()), 0u);
        const std::string bytes(100000, 'q');
        ASSERT_TRUE(file->WriteAt(0, bytes.data(), bytes.size()));
        ASSERT_TRUE(file->WriteAt(5, "hello", 5));
        char back[8] = {};
        EXPECT_EQ(file->ReadAt(3, back, 8), 8);
        EXPECT_EQ(std::string(back, 8), "qqhelloq");
        EXPECT_EQ(file->ReadAt(99998, back, 8), 2);  // short at the end
        EXPECT_EQ(Entries(folder.Path()), 0u);
    }
    EXPECT_EQ(Entries(folder.Path()), 0u);
    EXPECT_EQ(TemporaryFile::Create(folder.PathOf("missing")), nullptr);
    // The system's temporary folder, as tests point it.
    SpecialFolder::SetForTests(SpecialFolder::Kind::Temporary, FolderItem::FromPosixPath(folder.Path()));
    EXPECT_NE(TemporaryFile::Create(), nullptr);
    SpecialFolder::SetForTests(SpecialFolder::Kind::Temporary, nullptr);
    EXPECT_EQ(TemporaryFile::Create(), nullptr);
    SpecialFolder::ResetForTests();
    EXPECT_EQ(Entries(folder.Path()), 0u);
}

}  // namespace
}  // namespace fw
