// A picture: the pixels of an image file (PNG, JPEG, GIF or BMP, recognised by content, not by
// name) and whatever the program draws into it afterwards through its Graphics, plus an optional
// mask. Pictures are shared by reference; the backends render them on demand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/graphics/Graphics.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class FolderItem;

class Picture {
public:
    // A new, empty picture of that size.
    Picture(int width, int height);

    // The picture in the file, or nil when the file is missing or holds no image we can read.
    static Ref<Picture> Open(const Ref<FolderItem>& file);
    static Ref<Picture> FromFile(const std::string& posixPath);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Unique for the process's life, so that backends can cache what they made of a picture.
    std::uint64_t Id() const { return id_; }
    // The file the pixels come from; "" for a picture made empty.
    const std::string& SourcePath() const { return sourcePath_; }
    // "png", "jpeg", "gif", "bmp", or "" for a picture made empty.
    const String& Format() const { return format_; }

    // Drawing into the picture; it is drawn over the file's pixels.
    Ref<fw::Graphics> Graphics() { return graphics_; }
    // The mask: black shows the picture, white hides it. With `create`, a picture without one
    // gets a new all-black mask of its size; otherwise nil then.
    Ref<Picture> Mask(bool create = true);
    bool HasMask() const { return static_cast<bool>(mask_); }

private:
    Picture(int width, int height, std::string sourcePath, String format);

    std::uint64_t id_;
    int width_;
    int height_;
    std::string sourcePath_;
    String format_;
    Ref<fw::Graphics> graphics_;
    Ref<Picture> mask_;
};

}  // namespace fw
