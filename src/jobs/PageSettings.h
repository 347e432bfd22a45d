// The page and presentation settings the page pass applies to every page, as one revision of the
// window's lists gave them, and the page boxes they name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/text/Text.h"

namespace quillark {

class PropertyListBox;

struct PageBox {
    std::string_view key;      // in the page dictionary
    std::string_view setting;  // its row in the page settings
    bool setsVersion13;        // the box came with PDF 1.3
};

inline constexpr PageBox kPageBoxes[] = {{"/MediaBox", "mbox", false},
                                         {"/CropBox", "cbox", false},
                                         {"/BleedBox", "bbox", true},
                                         {"/TrimBox", "tbox", true},
                                         {"/ArtBox", "abox", true}};

struct PageSettings {
    // Places in the transition menu.
    static constexpr int kTransitionNoneRemove = 9;
    static constexpr int kTransitionDontChange = 10;

    std::uint64_t pagesRevision = ~std::uint64_t{0};
    std::uint64_t presentationRevision = ~std::uint64_t{0};
    PropertyListBox* pages = nullptr;  // the lists, found once per job
    PropertyListBox* presentation = nullptr;
    std::array<fw::String, 5> boxes;  // mbox, cbox, bbox, tbox, abox
    fw::String rotation;
    int rotationIndex = 0;
    int transitionIndex = 0;
    fw::String transition;
    fw::String transitionMenu;  // the style menu's items, for "Random"
    fw::String duration;
    fw::String transitionDuration;
    fw::String direction;
    int dimension = 0;
    int motion = 0;
    // The last transition dictionary built from these settings, and the parts it was built of.
    struct Transition {
        bool valid = false;
        fw::String length;
        fw::String style;
        fw::String text;
    };
    Transition lastTransition;
    // The style name the transition setting gives, other than "Random", and whether it is a name:
    // found once for these settings rather than for every page.
    struct Style {
        bool known = false;
        bool valid = false;
        fw::String name;
    };
    Style style;
};

}  // namespace quillark
