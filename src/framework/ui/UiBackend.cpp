#include "UiBackend.h"

#include "headless/HeadlessUi.h"

namespace fw {

namespace {
UiBackend*& Installed() {
    static UiBackend* backend = nullptr;
    return backend;
}
}  // namespace

UiBackend& UiBackend::Current() {
    if (UiBackend* backend = Installed()) return *backend;
    return HeadlessUi::Instance();
}

void UiBackend::Install(UiBackend* backend) { Installed() = backend; }

}  // namespace fw
