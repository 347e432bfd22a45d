// A static text as a QLabel: plain text, wrapped when multi-line, in its colour and alignment; a
// line that does not fit its box ends in "…".
#pragma once

#include "framework/ui/StaticText.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtStaticTextView : public QtControlView {
public:
    QtStaticTextView(const std::shared_ptr<StaticText>& text, QtWindowView& window, QWidget* parent);

    int FittedHeight() const override;

protected:
    void Sync(ControlAspect aspect) override;

private:
    StaticText& text_;
};

}  // namespace fw::qt
