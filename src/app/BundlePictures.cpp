/*
 * Each getter hands its own slot to Load. Load returns the kept picture if there is one. Otherwise
 * it looks up the slot's file name in the resources folder and keeps whatever Picture::Open gives
 * back. ForgetForTests clears all five slots, so the next getter reads its file again.
 */
#include "app/BundlePictures.h"

#include "framework/files/FolderItem.h"
#include "framework/files/SpecialFolder.h"

namespace quillark {

namespace {

struct Slot {
    const char* fileName;
    fw::Ref<fw::Picture> picture;
};

// Function-local statics are made at the first call, so no slot depends on the order in which
// globals are initialised.
Slot& StartSlot() {
    static Slot slot{"start.png", nullptr};
    return slot;
}
Slot& StopSlot() {
    static Slot slot{"stop.png", nullptr};
    return slot;
}
Slot& LogoSlot() {
    static Slot slot{"logo.png", nullptr};
    return slot;
}
Slot& BadgeSlot() {
    static Slot slot{"badge.png", nullptr};
    return slot;
}
Slot& BadgeMaskSlot() {
    static Slot slot{"badgemask.png", nullptr};
    return slot;
}

fw::Ref<fw::Picture> Load(Slot& slot) {
    if (slot.picture) return slot.picture;
    // A missing resources folder or file returns nullptr without touching the slot, so the lookup
    // is simply repeated next time.
    fw::Ref<fw::FolderItem> resources = fw::SpecialFolder::Resources();
    if (!resources) return nullptr;
    fw::Ref<fw::FolderItem> file = resources->Child(slot.fileName);
    if (!file) return nullptr;
    slot.picture = fw::Picture::Open(file);
    return slot.picture;
}

}  // namespace

fw::Ref<fw::Picture> BundlePictures::start() { return Load(StartSlot()); }
fw::Ref<fw::Picture> BundlePictures::stop() { return Load(StopSlot()); }
fw::Ref<fw::Picture> BundlePictures::logo() { return Load(LogoSlot()); }
fw::Ref<fw::Picture> BundlePictures::badge() { return Load(BadgeSlot()); }
fw::Ref<fw::Picture> BundlePictures::badgeMask() { return Load(BadgeMaskSlot()); }

void BundlePictures::ForgetForTests() {
    for (Slot* slot : {&StartSlot(), &StopSlot(), &LogoSlot(), &BadgeSlot(), &BadgeMaskSlot()}) slot->picture = nullptr;
}

}  // namespace quillark
