// A page panel: several pages in one place, one shown at a time. Controls placed on a page show
// only while their page does; they keep their own Visible flag meanwhile.
#pragma once

#include "framework/ui/RectControl.h"

namespace fw {

class PagePanel : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::PagePanel; }

    int PanelCount() const { return panelCount_; }
    void SetPanelCount(int count);
    // The page shown, from 0; -1 when none.
    int Value() const { return value_; }
    void SetValue(int page);

    Event<void()> Change;

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;

protected:
    virtual void Event_Change() { Change(); }
    void ShownChanged() override { PagesChanged(); }

private:
    void PagesChanged();

    int panelCount_ = 1;
    int value_ = 0;
};

}  // namespace fw
