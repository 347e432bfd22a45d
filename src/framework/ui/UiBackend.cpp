#include "framework/ui/UiBackend.h"

#include "framework/core/FatalError.h"

namespace fw {

namespace {
UiBackend*& Installed() {
    static UiBackend* backend = nullptr;
    return backend;
}
}  // namespace

// The model never picks a backend itself: the program installs Qt, tests install the headless one.
UiBackend& UiBackend::Current() {
    if (UiBackend* backend = Installed()) return *backend;
    FatalError("no user-interface backend is installed");
}

void UiBackend::Install(UiBackend* backend) { Installed() = backend; }

}  // namespace fw
