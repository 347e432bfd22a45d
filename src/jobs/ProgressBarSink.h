// The writer's progress shown on a window's progress bar, redrawn through the window's pacer.
#pragma once

#include "pdf/PDFProgressSink.h"

namespace fw {
class ProgressBar;
class Window;
}  // namespace fw

namespace quillark {

class RefreshPacer;

class ProgressBarSink : public PDFProgressSink {
public:
    ProgressBarSink(fw::Window& window, fw::ProgressBar& bar, RefreshPacer& refreshes);
    int Value() const override;
    int Maximum() const override;
    void SetValue(int value) override;

private:
    fw::Window& window_;
    fw::ProgressBar& bar_;
    RefreshPacer& refreshes_;
};

}  // namespace quillark
