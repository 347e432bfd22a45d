// The application's own pictures, each read from the resources folder at first use and kept for
// the rest of the run. A picture that cannot be had is nil and is looked for again at the next
// call, so a file added later is still found.
#pragma once

#include "framework/core/Ref.h"
#include "framework/graphics/Picture.h"

namespace quillark {

class BundlePictures {
public:
    static fw::Ref<fw::Picture> start();      // the run button's icon
    static fw::Ref<fw::Picture> stop();       // the stop button's icon
    static fw::Ref<fw::Picture> logo();       // the About box's top picture
    static fw::Ref<fw::Picture> badge();      // the About box's badge
    static fw::Ref<fw::Picture> badgeMask();  // its mask: black shows the badge

    // Empties every slot (tests that move the resources folder).
    static void ForgetForTests();
};

}  // namespace quillark
