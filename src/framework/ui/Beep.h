// The system beep.
#pragma once

namespace fw {

void Beep();

}  // namespace fw
