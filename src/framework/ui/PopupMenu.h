// A popup menu: a list of item texts with one chosen (ListIndex, -1 for none). Choosing an item,
// by the user or by setting ListIndex from code, raises Change.
#pragma once

#include <vector>

#include "framework/ui/RectControl.h"

namespace fw {

class PopupMenu : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::PopupMenu; }

    int ListCount() const { return static_cast<int>(items_.size()); }
    String List(int index) const;  // "" out of range
    void AddRow(std::string_view text);
    void InsertRow(int index, std::string_view text);
    void RemoveRow(int index);
    void DeleteAllRows();
    // The items from one text separated by carriage returns; a last one adds no empty item.
    void SetInitialValue(std::string_view text);

    int ListIndex() const { return listIndex_; }
    void SetListIndex(int index);
    // The chosen item's text, "" when none.
    String Text() const { return List(listIndex_); }

    Event<void()> Change;

    // The user chose the item.
    void UserChoose(int index);

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;
    bool TakesKeyboardFocus() const override { return true; }
    // Up and Down choose the item before or after the chosen one.
    bool UserKey(std::string_view key) override;

protected:
    virtual void Event_Change() { Change(); }

private:
    std::vector<String> items_;
    int listIndex_ = -1;
};

}  // namespace fw
