#include "jobs/ProgressBarSink.h"

#include "framework/ui/ProgressBar.h"
#include "framework/ui/Window.h"

namespace quillark {

ProgressBarSink::ProgressBarSink(fw::Window& window, fw::ProgressBar& bar) : window_(window), bar_(bar) {}

int ProgressBarSink::Value() const { return bar_.Value(); }

int ProgressBarSink::Maximum() const { return bar_.Maximum(); }

void ProgressBarSink::SetValue(int value) {
    if (value == bar_.Value()) return;
    bar_.SetValue(value);
    window_.RefreshRect(bar_.Left(), bar_.Top(), bar_.Width(), bar_.Height(), true);
}

}  // namespace quillark
