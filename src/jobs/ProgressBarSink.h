// The writer's progress shown on a window's progress bar, each change redrawn at once.
#pragma once

#include "pdf/PDFProgressSink.h"

namespace fw {
class ProgressBar;
class Window;
}  // namespace fw

namespace quillark {

class ProgressBarSink : public PDFProgressSink {
public:
    ProgressBarSink(fw::Window& window, fw::ProgressBar& bar);
    int Value() const override;
    int Maximum() const override;
    void SetValue(int value) override;

private:
    fw::Window& window_;
    fw::ProgressBar& bar_;
};

}  // namespace quillark
