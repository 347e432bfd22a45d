// The About box and the application's pictures: the version line, the badge drawn through its
// mask, a missing picture (nil, looked for again later), one shared object per picture, and the
// pictures as drawn for the program (each present at the size its form gives).
#include "app/AboutBox.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "app/BundlePictures.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/StaticText.h"
#include "support/AppFixture.h"

#ifndef QUILLARK_RESOURCES
#error "the tests need the resources folder"
#endif

namespace quillark::test {
namespace {

namespace fs = std::filesystem;

using AboutBoxTest = AppFixture;

// Copies a file from the source tree's resources folder into the scratch home's resources folder.
// It overwrites an earlier copy, so a test may copy the same file more than once. fs::copy_file
// throws if the source file does not exist.
void CopyResource(const ScratchFolder& scratch, const char* name) {
    fs::copy_file(fs::path(QUILLARK_RESOURCES) / name, scratch.PathOf(std::string("resources/") + name),
                  fs::copy_options::overwrite_existing);
}

TEST_F(AboutBoxTest, TheBoxShowsTheVersionAndTheBadgeThroughItsMask) {
    // The three pictures are copied before Start, so the first lookup of each picture finds its
    // file.
    for (const char* name : {"logo.png", "badge.png", "badgemask.png"}) CopyResource(scratch, name);
    LightMainApp& a = Start();
    // The answer is registered before the menu item is chosen, because the box is modal: the
    // callback runs while the box is open, and checks and dismisses it there. PendingModalAnswers
    // being 0 afterwards proves that the box appeared and used the answer.
    session.User().AnswerModal("About Quillark", [&](fw::Window& box) {
        EXPECT_EQ(box.ControlNamed<fw::StaticText>("StaticText2")->Text(), a.namestring);
        auto badge = box.ControlNamed<fw::Canvas>("Canvas1")->Backdrop();
        ASSERT_TRUE(badge);
        EXPECT_TRUE(badge->HasMask());
        // Refs are compared by identity, so this shows that the box holds the very object the
        // shared accessor returns, not a second load of the file.
        EXPECT_EQ(box.ControlNamed<fw::Canvas>("Canvas2")->Backdrop(), BundlePictures::logo());
        box.UserKey("\r");  // Return presses OK
    });
    a.ChooseMenuItem("AppleAboutLumenFolio");
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);
    EXPECT_EQ(fw::FrontmostWindowOf<AboutBox>(), nullptr) << "OK closes the box";

    // Again: a fresh box with the same shared pictures. Escape closes it too.
    auto badgeBefore = BundlePictures::badge();
    session.User().AnswerModal("About Quillark", [](fw::Window& box) { box.UserKey("\x1b"); });
    a.ChooseMenuItem("AppleAboutLumenFolio");
    EXPECT_EQ(BundlePictures::badge(), badgeBefore);
    EXPECT_EQ(fw::FrontmostWindowOf<AboutBox>(), nullptr) << "Escape closes the box";
}

TEST_F(AboutBoxTest, AMissingPictureIsNilAndLookedForAgainLater) {
    LightMainApp& a = Start();
    // An empty version string, to show that the box still opens and shows it unchanged.
    a.namestring = "";
    session.User().AnswerModal("About Quillark", [](fw::Window& box) {
        // This test copies no pictures, so the logo lookup finds nothing and the canvas has no
        // backdrop.
        EXPECT_EQ(box.ControlNamed<fw::Canvas>("Canvas2")->Backdrop(), nullptr);
        EXPECT_EQ(box.ControlNamed<fw::StaticText>("StaticText2")->Text(), "") << "the box still opens";
        fw::ScriptedUser::Press(box, "OK");
    });
    a.ChooseMenuItem("AppleAboutLumenFolio");
    EXPECT_EQ(session.User().PendingModalAnswers(), 0);

    // start() gives nil while start.png is absent. After the copy, the next call finds the file,
    // and the call after that returns the same object, so a found picture is cached but a miss is
    // not.
    EXPECT_EQ(a.start(), nullptr);
    CopyResource(scratch, "start.png");
    auto start = a.start();
    ASSERT_NE(start, nullptr) << "found once it is there";
    EXPECT_EQ(a.start(), start) << "and then kept";
}

TEST_F(AboutBoxTest, ThePicturesAreDrawnAtTheSizesTheFormsGive) {
    struct Case {
        const char* file;
        // A pointer to a static BundlePictures accessor, so each case fetches its own shared
        // picture.
        fw::Ref<fw::Picture> (*accessor)();
        int width, height;
    };
    for (const char* name : {"start.png", "stop.png", "logo.png", "badge.png", "badgemask.png"}) CopyResource(scratch, name);
    for (const Case& c : {Case{"start", &BundlePictures::start, 32, 32}, Case{"stop", &BundlePictures::stop, 32, 32},
                          Case{"logo", &BundlePictures::logo, 265, 263}, Case{"badge", &BundlePictures::badge, 55, 73},
                          Case{"badgeMask", &BundlePictures::badgeMask, 55, 73}}) {
        // SCOPED_TRACE labels any failure below with the case's file name.
        SCOPED_TRACE(c.file);
        auto picture = c.accessor();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Format(), "png");
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
    }
}

}  // namespace
}  // namespace quillark::test
