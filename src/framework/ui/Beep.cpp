/*
 * Sounds the system beep through whichever UI backend is current.
 */
#include "framework/ui/Beep.h"

#include "framework/ui/UiBackend.h"

namespace fw {

void Beep() { UiBackend::Current().Beep(); }

}  // namespace fw
