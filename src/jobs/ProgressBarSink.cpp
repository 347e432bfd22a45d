/*
 * Passes the writer's progress to a progress bar, and asks the pacer to redraw only the bar's
 * rectangle.
 */
#include "jobs/ProgressBarSink.h"

#include "framework/ui/ProgressBar.h"
#include "framework/ui/Window.h"
#include "jobs/RefreshPacer.h"

namespace quillark {

ProgressBarSink::ProgressBarSink(fw::Window& window, fw::ProgressBar& bar, RefreshPacer& refreshes)
    : window_(window), bar_(bar), refreshes_(refreshes) {}

int ProgressBarSink::Value() const { return bar_.Value(); }

int ProgressBarSink::Maximum() const { return bar_.Maximum(); }

void ProgressBarSink::SetValue(int value) {
    // An unchanged value returns here, so repeated reports of the same value ask for no redraw.
    if (value == bar_.Value()) return;
    bar_.SetValue(value);
    refreshes_.Refresh(window_, bar_.Left(), bar_.Top(), bar_.Width(), bar_.Height());
}

}  // namespace quillark
