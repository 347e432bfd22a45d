// Pictures read from files: the size of each image format we recognise by content, nil for what
// is no image, and the mask and drawing that a picture carries.
#include "framework/graphics/Picture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/files/FolderItem.h"

namespace {

namespace fs = std::filesystem;

// Each fixture writes into its own folder under the system's temporary folder, named by process
// id, and removes it with everything in it on destruction.
class PictureTest : public ::testing::Test {
protected:
    PictureTest() {
        folder = fs::temp_directory_path() / ("quillark-picture-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    ~PictureTest() override { fs::remove_all(folder); }

    // The bytes are written in binary mode, unchanged, and the full path is returned for
    // Picture::FromFile.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder;
};

// Each int is narrowed to char, so values above 127 keep their byte pattern in the string.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

// The names do not match the contents: "start.pict" holds a PNG and "badge" has no extension. The
// format must therefore come from the bytes, and each expected size is the one stored in that
// header.
TEST_F(PictureTest, ReadsTheSizeOfEachFormatByContentNotByName) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;
        int width;
        int height;
    };
    const std::string png = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0, 0, 0x01, 0x09, 0, 0, 0x01, 0x07, 8, 6, 0, 0, 0});
    // A JPEG with an application segment before its frame header: the reader steps over it.
    const std::string jpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F', 0xFF, 0xC0, 0, 11, 8, 0,
                                    0x49, 0x01, 0x0D, 3, 1, 0x22, 0});
    const std::string gif = Bytes({'G', 'I', 'F', '8', '9', 'a', 55, 0, 73, 0, 0, 0, 0});
    std::string bmp = Bytes({'B', 'M'});
    // The BMP is padded to 26 bytes so that its width and height fields exist. The height is
    // stored as -16, and Height must report 16.
    bmp.resize(26, '\0');
    bmp[18] = 32;
    bmp[22] = static_cast<char>(0xF0);  // -16: rows from the top
    bmp[23] = bmp[24] = bmp[25] = static_cast<char>(0xFF);
    const Case cases[] = {{"start.pict", png, "png", 265, 263}, {"logo.jpg", jpeg, "jpeg", 269, 73},
                          {"badge", gif, "gif", 55, 73}, {"mask.bmp", bmp, "bmp", 32, 16}};
    for (const Case& c : cases) {
        auto picture = fw::Picture::FromFile(Write(c.name, c.bytes));
        ASSERT_FALSE(picture.IsNil()) << c.name;
        EXPECT_EQ(picture->Format(), c.format) << c.name;
        EXPECT_EQ(picture->Width(), c.width) << c.name;
        EXPECT_EQ(picture->Height(), c.height) << c.name;
    }
}

TEST_F(PictureTest, WhatIsNoReadableImageGivesNil) {
    const std::string truncatedPng = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
    const std::string zeroSize = Bytes({'G', 'I', 'F', '8', '9', 'a', 0, 0, 5, 0});
    const std::string endlessJpeg = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF});  // a length past the end
    // Text, an empty file, a PNG cut short, a GIF of zero width and a JPEG whose segment length
    // runs past the end all give nil. So do a missing file, a nil item and a folder.
    for (const std::string& bytes : {std::string("PICT, but not really"), std::string(), truncatedPng, zeroSize, endlessJpeg})
        EXPECT_TRUE(fw::Picture::FromFile(Write("x.pict", bytes)).IsNil());
    EXPECT_TRUE(fw::Picture::FromFile((folder / "missing.png").string()).IsNil());
    EXPECT_TRUE(fw::Picture::Open(nullptr).IsNil());
    EXPECT_TRUE(fw::Picture::Open(fw::FolderItem::FromPosixPath(folder.string())).IsNil()) << "a folder";
}

// Mask(false) only returns an existing mask, and Mask(true) creates one on first use and then
// returns the same one. The mask has the picture's size and its own Id. Its Graphics records
// calls, starting with an initial fill, and drawing nil records nothing.
TEST_F(PictureTest, MaskIsMadeOnRequestAndKeepsWhatIsDrawnIntoIt) {
    auto badge = fw::MakeRef<fw::Picture>(55, 73);
    EXPECT_TRUE(badge->Mask(false).IsNil());
    auto mask = badge->Mask(true);
    ASSERT_FALSE(mask.IsNil());
    EXPECT_EQ(badge->Mask(true).Get(), mask.Get()) << "one mask per picture";
    EXPECT_EQ(mask->Width(), 55);
    auto drawing = fw::MakeRef<fw::Picture>(10, 10);
    mask->Graphics()->DrawPicture(drawing, 0, 0);
    mask->Graphics()->DrawPicture(nullptr, 0, 0);
    ASSERT_EQ(mask->Graphics()->Calls().size(), 2u) << "the initial fill and the drawn picture; nil draws nothing";
    EXPECT_EQ(mask->Graphics()->Calls()[1].picture.Get(), drawing.Get());
    EXPECT_NE(badge->Id(), mask->Id());
}

}  // namespace
