// A contextual menu that a control fills and opens: items and separator lines. Open shows it at the
// pointer and returns only once the user has chosen or dismissed it; a chosen item raises Action
// with its text before Open returns.
#pragma once

#include <vector>

#include "framework/ui/Control.h"

namespace fw {

class ContextualMenu : public Control {
public:
    struct Item {
        String text;
        bool separator = false;
    };

    ControlKind Kind() const override { return ControlKind::ContextualMenu; }

    void DeleteAllRows() { items_.clear(); }
    void AddRow(std::string_view text) { items_.push_back({String(text), false}); }
    void AddSeparator() { items_.push_back({"-", true}); }
    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<Item>& Items() const { return items_; }

    // Shows the menu at the pointer; Action follows for a chosen item.
    void Open();
    // At a point of the window's content.
    void Open(int x, int y);

    Event<void(const String& item)> Action;

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;

protected:
    virtual void Event_Action(const String& item) { Action(item); }

private:
    std::vector<Item> items_;
};

}  // namespace fw
