#include "framework/runtime/PaintGuard.h"

namespace fw {

namespace {
int paintDepth = 0;  // paints open; all run on the event thread's OS thread
}  // namespace

PaintGuard::PaintGuard() { ++paintDepth; }

PaintGuard::~PaintGuard() { --paintDepth; }

bool PaintGuard::Active() { return paintDepth > 0; }

}  // namespace fw
