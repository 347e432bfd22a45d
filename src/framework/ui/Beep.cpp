#include "Beep.h"

#include "UiBackend.h"

namespace fw {

void Beep() { UiBackend::Current().Beep(); }

}  // namespace fw
