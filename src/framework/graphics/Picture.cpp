/*
 * Builds Pictures from image files by reading only their headers for format, width and height. The
 * pixels themselves are never loaded here; the path and format are kept for the backends.
 * ReadImageSize tells formats apart by their first bytes, and JPEG needs ReadJpegSize to walk
 * segments to the frame header. Each Picture gets a process-wide id and its own Graphics sized to
 * it, and Mask makes the mask lazily.
 */
#include "framework/graphics/Picture.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "framework/files/FolderItem.h"

namespace fw {

namespace {

struct ImageSize {
    String format;
    int width = 0;
    int height = 0;
};

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    // Most significant byte first; with bytes at most 4, the value fits in 32 bits.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::uint32_t LittleEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Walks the JPEG markers to the first start-of-frame; the marker segments carry their lengths,
// so a thumbnail or metadata block of any size is stepped over without reading it.
bool ReadJpegSize(std::ifstream& in, ImageSize& size) {
    // Skips the two start bytes that ReadImageSize has already checked.
    in.seekg(2);
    // The cap stops a damaged file from holding the loop for ever.
    for (int segments = 0; segments < 10000; ++segments) {
        unsigned char marker[4];
        if (!in.read(reinterpret_cast<char*>(marker), 2)) return false;
        if (marker[0] != 0xFF) return false;
        while (marker[1] == 0xFF) {  // fill bytes
            if (!in.read(reinterpret_cast<char*>(marker + 1), 1)) return false;
        }
        const unsigned char m = marker[1];
        // These markers stand alone with no length field, so the next marker follows at once.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;  // no length
        if (m == 0xD9 || m == 0xDA) return false;  // image data before any frame header
        if (!in.read(reinterpret_cast<char*>(marker + 2), 2)) return false;
        const std::uint32_t length = BigEndian(marker + 2, 2);
        // The length counts its own two bytes, so anything under 2 is damaged; the seek below
        // skips length - 2 bytes.
        if (length < 2) return false;
        const bool startOfFrame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (startOfFrame) {
            unsigned char frame[5];
            if (!in.read(reinterpret_cast<char*>(frame), 5)) return false;
            size.format = "jpeg";
            // The frame header has one byte of precision, then the height, then the width, each
            // big-endian.
            size.height = static_cast<int>(BigEndian(frame + 1, 2));
            size.width = static_cast<int>(BigEndian(frame + 3, 2));
            return true;
        }
        in.seekg(length - 2, std::ios::cur);
    }
    return false;
}

bool ReadImageSize(const std::string& path, ImageSize& size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::array<unsigned char, 32> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = in.gcount();
    // A file shorter than 32 bytes leaves the stream failed; clearing it lets ReadJpegSize seek
    // afterwards.
    in.clear();
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The width and height are the PNG header fields at offsets 16 and 20, big-endian.
    if (got >= 24 && std::equal(png, png + 8, head.begin())) {
        size.format = "png";
        size.width = static_cast<int>(BigEndian(&head[16], 4));
        size.height = static_cast<int>(BigEndian(&head[20], 4));
    } else if (got >= 4 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        if (!ReadJpegSize(in, size)) return false;
    } else if (got >= 10 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8') {
        size.format = "gif";
        size.width = static_cast<int>(LittleEndian(&head[6], 2));
        size.height = static_cast<int>(LittleEndian(&head[8], 2));
    } else if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        size.format = "bmp";
        size.width = static_cast<int>(LittleEndian(&head[18], 4));
        const auto h = static_cast<std::int32_t>(LittleEndian(&head[22], 4));
        size.height = h < 0 ? -h : h;  // a negative height means rows from the top
    } else {
        return false;
    }
    // Sizes a screen could never show are taken for damaged files.
    return size.width > 0 && size.height > 0 && size.width <= 65535 && size.height <= 65535;
}

std::uint64_t NextId() {
    // Ids start at 1 and are never reused.
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace

Picture::Picture(int width, int height) : Picture(width, height, std::string(), String()) {}

Picture::Picture(int width, int height, std::string sourcePath, String format)
    : id_(NextId()),
      width_(std::max(0, width)),
      height_(std::max(0, height)),
      sourcePath_(std::move(sourcePath)),
      format_(std::move(format)),
      graphics_(MakeRef<fw::Graphics>(width_, height_)) {}

Ref<Picture> Picture::Open(const Ref<FolderItem>& file) {
    if (!file) return nullptr;
    return FromFile(file->PosixPath());
}

Ref<Picture> Picture::FromFile(const std::string& posixPath) {
    ImageSize size;
    if (posixPath.empty() || !ReadImageSize(posixPath, size)) return nullptr;
    // The four-argument constructor is private, so the object is made here with new.
    return Ref<Picture>(std::shared_ptr<Picture>(new Picture(size.width, size.height, posixPath, size.format)));
}

Ref<Picture> Picture::Mask(bool create) {
    if (!mask_ && create) {
        // A new mask is filled black over its whole size, so the picture shows everywhere until
        // white is drawn into the mask.
        mask_ = MakeRef<Picture>(width_, height_);
        mask_->Graphics()->SetForeColor(RGB(0, 0, 0));
        mask_->Graphics()->FillRect(0, 0, width_, height_);
    }
    return mask_;
}

}  // namespace fw
