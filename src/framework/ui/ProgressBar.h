// A progress bar: Value out of Maximum. Jobs set both from their threads; the window's
// RefreshRect then shows the change at once.
#pragma once

#include "framework/ui/RectControl.h"

namespace fw {

class ProgressBar : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::ProgressBar; }

    int Value() const { return value_; }
    void SetValue(int value);
    int Maximum() const { return maximum_; }
    void SetMaximum(int maximum);

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;

private:
    int value_ = 0;
    int maximum_ = 100;
};

}  // namespace fw
