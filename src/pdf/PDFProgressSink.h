// Where the document writer reports its progress: a progress bar of a window, seen through the
// three operations the writer needs, so that the engine itself needs no window.
#pragma once

namespace quillark {

class PDFProgressSink {
public:
    virtual ~PDFProgressSink() = default;
    // Read once, when the writing of the objects begins.
    virtual int Value() const = 0;
    virtual int Maximum() const = 0;
    // Sets the bar's value and has its window show the change at once.
    virtual void SetValue(int value) = 0;
};

}  // namespace quillark
