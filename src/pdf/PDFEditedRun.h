// The edited texts of a run of object numbers, copied out of the store so that the worker pool's
// threads can read them back (PDFReadBack) all at once before the writer writes them: each is
// read on its own, so a run of them is shared out to the machine's cores; the copy keeps a
// spilled text, whose view lasts only until the store's next Find, in hand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/text/Text.h"

namespace quillark {

class PDFObjectStore;

class PDFEditedRun {
public:
    struct Object {
        int number = 0;
        std::size_t offset = 0;  // in the run's bytes
        std::size_t length = 0;
        fw::String problem;      // why it does not read back whole; "" when it does (after ReadBack)
    };

    // Takes the edited texts of the numbers from `first` on, at most to `last`, until about
    // kRunBytes are taken, passing over those `passOver` marks and empty ones. False when a
    // spilled text could not be read.
    bool Take(const PDFObjectStore& store, const std::vector<bool>& edited, int first, int last,
              const std::vector<bool>& passOver = {});
    // One past the last number taken.
    int End() const { return end_; }

    // Reads every text taken back, each with the generation its header names; the lowest-numbered
    // object that does not read back whole, nil when all do.
    const Object* ReadBack();

    static constexpr std::size_t kRunBytes = 1 << 20;

private:
    std::string_view TextOf(const Object& object) const {
        return std::string_view(bytes_).substr(object.offset, object.length);
    }

    int end_ = 0;
    std::string bytes_;
    std::vector<Object> objects_;  // in number order
};

}  // namespace quillark
