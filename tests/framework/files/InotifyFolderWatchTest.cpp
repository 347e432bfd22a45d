// The system's notices on a real temporary folder: the file operations have queued their
// notices by the time they return, so each case reads them at once, without waiting.
#include "framework/files/InotifyFolderWatch.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"

namespace fw {
namespace {

using Kind = FolderWatch::NoticeKind;

std::string Describe(const std::vector<FolderWatch::Notice>& notices, const std::string& root) {
    std::string text;
    for (const auto& notice : notices) {
        const char* kind = notice.kind == Kind::Writing  ? "writing"
                           : notice.kind == Kind::Closed ? "closed"
                           : notice.kind == Kind::Gone   ? "gone"
                                                         : "overflow";
        std::string path = notice.posixPath;
        if (path.rfind(root + "/", 0) == 0) path = path.substr(root.size() + 1);
        text += (text.empty() ? "" : " ") + std::string(kind) + (path.empty() ? "" : ":" + path);
    }
    return text;
}

// The notices for a file end in "closed" only when its writer closed it; runs of "writing" are
// folded into one, as many writes give many.
std::string Folded(const std::vector<FolderWatch::Notice>& notices, const std::string& root) {
    std::vector<FolderWatch::Notice> folded;
    for (const auto& notice : notices)
        if (folded.empty() || notice.kind != Kind::Writing || folded.back().kind != Kind::Writing ||
            folded.back().posixPath != notice.posixPath)
            folded.push_back(notice);
    return Describe(folded, root);
}

class InotifyFolderWatchTest : public ::testing::Test {
protected:
    quillark::test::ScratchFolder scratch;
    std::string Root() const { return scratch.PathOf("w"); }
    void SetUp() override { std::filesystem::create_directories(Root()); }
};

TEST_F(InotifyFolderWatchTest, AFileIsClosedOnlyWhenItsWriterClosesIt) {
    InotifyFolderWatch watch(Root(), /*subfolders*/ false);
    ASSERT_TRUE(watch.Active());
    std::ofstream writer(Root() + "/a.pdf", std::ios::binary);
    writer << "%PDF-1.4\n" << std::flush;
    EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "writing:a.pdf") << "open and written, not closed";
    writer << "more" << std::flush;
    EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "writing:a.pdf");
    EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "") << "each notice is taken once";
    writer.close();
    EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "closed:a.pdf");

    // Written again after its close: writing until closed again.
    std::ofstream again(Root() + "/a.pdf", std::ios::binary | std::ios::app);
    again << "update" << std::flush;
    EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "writing:a.pdf");
    again.close();
    EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "closed:a.pdf");
}

TEST_F(InotifyFolderWatchTest, MovesAndDeletionsAndLinksGiveTheirNotices) {
    scratch.WriteFile("outside.pdf", "%PDF-1.4\n");
    scratch.WriteFile("w/old.pdf", "%PDF-1.4\n");
    InotifyFolderWatch watch(Root(), /*subfolders*/ false);
    std::filesystem::rename(scratch.PathOf("outside.pdf"), Root() + "/moved-in.pdf");
    std::filesystem::rename(Root() + "/old.pdf", Root() + "/old.pdf.done");
    std::filesystem::create_hard_link(Root() + "/moved-in.pdf", Root() + "/linked.pdf");
    std::filesystem::remove(Root() + "/moved-in.pdf");
    EXPECT_EQ(Folded(watch.TakeNotices(), Root()),
              "closed:moved-in.pdf gone:old.pdf closed:old.pdf.done gone:moved-in.pdf")
        << "a hard link is whole but says nothing: its file is judged by length and time";
}

TEST_F(InotifyFolderWatchTest, SubfoldersAreWatchedWhenAskedAlsoThoseMadeLaterButNoLinkedFolder) {
    std::filesystem::create_directories(Root() + "/old");
    std::filesystem::create_directories(scratch.PathOf("elsewhere"));
    std::filesystem::create_directory_symlink(scratch.PathOf("elsewhere"), Root() + "/link");
    for (bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders ? "subfolders" : "this folder only");
        std::filesystem::remove_all(Root() + "/new");
        InotifyFolderWatch watch(Root(), subfolders);
        scratch.WriteFile("w/old/a.pdf", "x");
        std::filesystem::create_directories(Root() + "/new/deeper");
        // A new folder is watched once its notice is read; a file written in it before that
        // gives none, and is judged by length and time.
        EXPECT_EQ(Folded(watch.TakeNotices(), Root()), subfolders ? "writing:old/a.pdf closed:old/a.pdf" : "");
        scratch.WriteFile("w/new/b.pdf", "x");
        scratch.WriteFile("w/new/deeper/d.pdf", "x");
        scratch.WriteFile("w/link/c.pdf", "x");
        scratch.WriteFile("w/top.pdf", "x");
        EXPECT_EQ(Folded(watch.TakeNotices(), Root()),
                  subfolders ? "writing:new/b.pdf closed:new/b.pdf writing:new/deeper/d.pdf closed:new/deeper/d.pdf "
                               "writing:top.pdf closed:top.pdf"
                             : "writing:top.pdf closed:top.pdf");
    }
}

// A subfolder moved out of the tree is no longer watched (its notices would name files that are
// not there); one moved in, or within, is watched under its new name, all the way down.
TEST_F(InotifyFolderWatchTest, SubfoldersMovedOutLoseTheirWatchAndThoseMovedInGainOne) {
    for (bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders ? "subfolders" : "this folder only");
        std::filesystem::remove_all(Root());
        std::filesystem::remove_all(scratch.PathOf("away"));
        std::filesystem::remove_all(scratch.PathOf("in"));
        for (const char* folder : {"w/out/deeper", "w/stay/deeper", "in/deeper", "elsewhere"})
            std::filesystem::create_directories(scratch.PathOf(folder));
        InotifyFolderWatch watch(Root(), subfolders);
        ASSERT_TRUE(watch.Active());

        std::filesystem::rename(Root() + "/out", scratch.PathOf("away"));
        std::filesystem::rename(scratch.PathOf("in"), Root() + "/in");
        std::filesystem::rename(Root() + "/stay", Root() + "/moved");
        std::filesystem::create_directory_symlink(scratch.PathOf("elsewhere"), scratch.PathOf("link"));
        std::filesystem::rename(scratch.PathOf("link"), Root() + "/link");
        EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "closed:link") << "a folder's move is no file's";

        for (const char* file : {"away/a.pdf", "away/deeper/b.pdf", "w/in/c.pdf", "w/in/deeper/d.pdf",
                                 "w/moved/e.pdf", "w/moved/deeper/f.pdf", "w/link/g.pdf", "w/top.pdf"})
            scratch.WriteFile(file, "x");
        EXPECT_EQ(Folded(watch.TakeNotices(), Root()),
                  subfolders ? "writing:in/c.pdf closed:in/c.pdf writing:in/deeper/d.pdf closed:in/deeper/d.pdf "
                               "writing:moved/e.pdf closed:moved/e.pdf writing:moved/deeper/f.pdf "
                               "closed:moved/deeper/f.pdf writing:top.pdf closed:top.pdf"
                             : "writing:top.pdf closed:top.pdf");

        // Moved back in, and out again from deeper down.
        std::filesystem::rename(scratch.PathOf("away"), Root() + "/back");
        std::filesystem::rename(Root() + "/moved/deeper", scratch.PathOf("deeper-away"));
        EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "");
        scratch.WriteFile("w/back/deeper/h.pdf", "x");
        scratch.WriteFile("deeper-away/i.pdf", "x");
        EXPECT_EQ(Folded(watch.TakeNotices(), Root()),
                  subfolders ? "writing:back/deeper/h.pdf closed:back/deeper/h.pdf" : "");
        std::filesystem::remove_all(scratch.PathOf("deeper-away"));
        std::filesystem::remove(scratch.PathOf("w/link"));
        std::filesystem::remove_all(scratch.PathOf("elsewhere"));
    }
}

// The bound on the folders one watch follows counts the folders it follows now: one moved out
// makes room for one moved in, and past the bound a folder moved in gives no notices.
TEST(InotifyFolderWatchBoundTest, FoldersMovedOutMakeRoomUnderTheBound) {
    // In memory: so many folders are made and removed much faster there than on a disk.
    std::optional<quillark::test::ScratchFolder> inMemory, onDisk;
    if (std::filesystem::is_directory("/dev/shm")) inMemory.emplace("/dev/shm");
    else onDisk.emplace();
    const quillark::test::ScratchFolder& scratch = inMemory ? *inMemory : *onDisk;
    const auto Root = [&] { return scratch.PathOf("w"); };
    std::filesystem::create_directory(Root());
    for (int i = 1; i < InotifyFolderWatch::kMaxFolders; ++i)
        std::filesystem::create_directory(Root() + "/f" + std::to_string(i));
    for (const char* folder : {"in1", "in2"}) std::filesystem::create_directory(scratch.PathOf(folder));
    InotifyFolderWatch watch(Root(), /*subfolders*/ true);
    ASSERT_TRUE(watch.Active());
    std::filesystem::rename(Root() + "/f1", scratch.PathOf("away"));
    std::filesystem::rename(scratch.PathOf("in1"), Root() + "/in1");
    watch.TakeNotices();
    std::filesystem::rename(scratch.PathOf("in2"), Root() + "/in2");
    watch.TakeNotices();
    for (const char* file : {"w/in1/a.pdf", "w/in2/b.pdf", "w/f2/c.pdf"}) scratch.WriteFile(file, "x");
    EXPECT_EQ(Folded(watch.TakeNotices(), Root()), "writing:in1/a.pdf closed:in1/a.pdf writing:f2/c.pdf closed:f2/c.pdf");
}

TEST_F(InotifyFolderWatchTest, AFolderThatCannotBeWatchedOrGoesAwayGivesNoNotices) {
    InotifyFolderWatch missing(scratch.PathOf("no such folder"), /*subfolders*/ true);
    EXPECT_FALSE(missing.Active());
    EXPECT_TRUE(missing.TakeNotices().empty());
    scratch.WriteFile("plain", "x");
    EXPECT_FALSE(InotifyFolderWatch(scratch.PathOf("plain"), false).Active()) << "a file is no folder";

    InotifyFolderWatch watch(Root(), /*subfolders*/ false);
    ASSERT_TRUE(watch.Active());
    std::filesystem::rename(Root(), scratch.PathOf("away"));
    EXPECT_EQ(Describe(watch.TakeNotices(), Root()), "overflow") << "what was said before is not sure any more";
    EXPECT_FALSE(watch.Active()) << "its notices would name files of another folder";
    scratch.WriteFile("away/a.pdf", "x");
    EXPECT_TRUE(watch.TakeNotices().empty());
}

}  // namespace
}  // namespace fw
