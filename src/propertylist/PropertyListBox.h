// A list of named, typed settings, one per row, grouped under header rows: the settings panels of
// the workflow window and the store its jobs read by key. Columns: 0 the key (hidden), 1 the
// label, 2 the value as text, 3 the menu arrow, 4 the ellipsis button.
//
// Rows are only ever appended (AddProperty); none is removed, inserted or moved, so a row's
// index stays its index in the per-row arrays for the life of the list. That is what lets a job
// on a cooperative thread look values up by key with no lock while the user edits: a lookup
// never yields, and reads a row's value right after the match.
//
// A lookup by key goes through an index of each key's first row, a table of key hashes probed
// once. It never answers from a stale index: the index is built afresh whenever the list's text
// revision moved since (a row added, removed or moved, a key edited in place, any cell edited),
// and building it does not yield, so it always describes the rows as they are.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/ui/ContextualMenu.h"
#include "framework/core/Event.h"
#include "framework/graphics/Graphics.h"
#include "framework/ui/Listbox.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace quillark {

class PropertyListBox : public fw::Listbox {
public:
    // Row type codes. Any other code is stored and behaves like TypePlain.
    static constexpr int TypeGroup = 0;          // group header: bold label between rules
    static constexpr int TypeReadOnlyText = 1;   // read-only value with an ellipsis button
    static constexpr int TypeCheckBox = 2;       // "1" or "0"
    static constexpr int TypeEditableText = 3;   // typed in place, with an ellipsis button
    static constexpr int TypeMenu = 4;           // one item of the row's menu list
    static constexpr int TypeCombo = 5;          // typed in place, menu arrow and ellipsis button
    static constexpr int TypePlain = 6;          // read-only text, nothing to click

    static constexpr int KeyColumn = 0;
    static constexpr int LabelColumn = 1;
    static constexpr int ValueColumn = 2;
    static constexpr int ArrowColumn = 3;
    static constexpr int EllipsisColumn = 4;

    // ---- Per-row data (element i belongs to row i)
    std::vector<int> types;
    std::vector<bool> states;          // true: enabled
    std::vector<fw::String> valLists;  // menu items separated by ";", "-" for a separator line
    // Changes whenever a row, a value or a menu list changes (see Listbox::TextRevision).
    std::uint64_t SettingsRevision() const { return TextRevision() + menusRevision_; }
    std::vector<fw::String> helps;     // help tag; "" for none

    // ---- Properties
    fw::Ref<fw::ContextualMenu> myCMM;  // the owner's menu, filled and opened for menu rows
    int menuUpdateRow = -1;             // row whose menu opened last
    int rowHeight = 0;                  // taken again from every painted cell
    int curEditRow = -1;                // row whose value is being typed in place
    int valColWidth = 0;
    bool valColWidthIsPercent = false;
    fw::String defaultHelp;
    int scrollbarwidth = 0;
    int valColLeft = 0;                 // x of the value column, from the list's left edge
    bool useFancyDisplay = false;       // shaded headers and coloured rows
    fw::Color fancyDisplayColor{};
    fw::Color fancyBackColor{};

    // ---- Events raised to the owner (Open is the control's own, after its set-up)
    fw::Event<void(const fw::String& key, const fw::String& value)> PropertyChanged;
    // True when the owner edited the value itself; otherwise the long-text editor opens.
    fw::Event<bool(const fw::String& key)> EditProperty;

    // ---- Rows
    void AddProperty(std::string_view key, std::string_view description, int type, std::string_view value,
                     bool state);
    void SetType(std::string_view key, int type);
    void SetState(std::string_view key, bool state);
    // Enables or disables a header and the rows of its group, up to the next header.
    void SetGroupState(std::string_view key, bool state);
    void SetDescription(std::string_view key, std::string_view text);  // the label, no repaint
    void SetText(std::string_view key, std::string_view text);         // the label, repainted
    // An empty key sets the help shown for rows without their own.
    void SetHelp(std::string_view key, std::string_view text);
    bool GetState(std::string_view key);

    // ---- Column layout, from the list's width at the time of the call
    void Resize();
    void SetValueColumnWidth(int width, bool isPercent);

    // ---- Values by key (also from a job's cooperative thread: the getters)
    fw::String GetProperty(std::string_view key);
    // The value as stored, "" for an unknown key, for a reader that only looks at it: valid
    // until the list next changes (or anything that may change it runs, a yield included).
    const fw::String& PropertyText(std::string_view key) const { return CellText(FindRow(key), ValueColumn); }
    void SetProperty(std::string_view key, std::string_view value);
    bool GetBooleanProperty(std::string_view key);
    void SetBooleanProperty(std::string_view key, bool value);
    std::int32_t GetIntegerProperty(std::string_view key);
    void SetIntegerProperty(std::string_view key, std::int32_t value);

    // ---- Menus
    void SetMenuList(std::string_view key, std::string_view list);
    // The owner hands over the item chosen in myCMM.
    void UpdatePropertyFromMenu(std::string_view item);
    // 1-based position of the value of a menu or combo row in its menu list; 0 when not there.
    int GetValueIndex(std::string_view key);
    void SetValueIndex(std::string_view key, int index);

    // ---- Marks drawn into a cell
    void DrawEllipsis(const fw::Ref<fw::Graphics>& g, bool enabled);
    void DrawPopupArrow(const fw::Ref<fw::Graphics>& g, bool enabled);

    // ---- Text form: per row the key, Tab, "1" or "0", Tab, and for setting rows the value's
    // length in characters, Tab and the value.
    fw::String Serialize();
    void Deserialize(std::string_view text);
    int ApplyCommands(std::string_view text);

    bool ApplyAttribute(std::string_view name, const fw::FormValue& value) override;

protected:
    void Event_Open() override;
    void Event_MouseMove(int x, int y) override;
    bool Event_MouseDown(int x, int y) override;
    bool Event_CellClick(int row, int column, int x, int y) override;
    void Event_CellAction(int row, int column) override;
    void Event_CellGotFocus(int row, int column) override;
    void Event_CellLostFocus(int row, int column) override;
    void Event_Change() override {}  // the selection means nothing here
    bool Event_SortColumn(int column) override { return true; }  // rows never move
    bool Event_CellBackgroundPaint(const fw::Ref<fw::Graphics>& g, int row, int column) override;
    bool Event_CellTextPaint(const fw::Ref<fw::Graphics>& g, int row, int column, int x, int y) override;

private:
    // Equal texts, letter case aside (keys, menu items).
    static bool TextsMatch(std::string_view a, std::string_view b);
    // "T", "TRUE", "1", "Y" or "YES" in any case: a ticked check box.
    static bool IsTrueWord(std::string_view text);
    // The first row whose key matches, ignoring case, or -1.
    int FindRow(std::string_view key) const;
    // Equal for keys that match (TextsMatch), computed without building a folded copy of an
    // ASCII key.
    static std::uint32_t KeyHash(std::string_view key);
    // The row in the index whose key matches, or -1.
    int IndexedRow(std::string_view key, std::uint32_t hash) const;
    void IndexKeys() const;
    // 1-based position of `value` among the ";"-separated items, or 0.
    enum class Yielding { No, Yes };
    static int MenuPosition(std::string_view items, std::string_view value, Yielding yielding);
    static constexpr std::size_t kShortMenuList = 4096;  // bytes scanned without a yield
    bool IsPropertyRow(int row) const;  // a row added by AddProperty
    int TypeOf(int row) const;
    bool StateOf(int row) const;
    // The width allowed right of the value column: the arrow and ellipsis columns, and the
    // scroll bar when the list has one.
    int RightColumnsWidth() const;
    int RowAtPointer(int y) const;
    void RequestRepaint();
    void OpenMenu(int row);
    void EditWithEditor(int row);
    // Raised to the owner with the row's key as stored, after the value was written.
    void RaisePropertyChanged(int row, const fw::String& value);
    fw::Color DimmedColor() const;
    fw::Color MarkColor(bool enabled) const;

    // Open addressing, a power of two of slots, at most half of them used; row -1: empty.
    struct KeySlot {
        std::uint32_t hash = 0;
        int row = -1;
    };
    mutable std::vector<KeySlot> keySlots_;
    mutable std::uint64_t indexedRevision_ = ~std::uint64_t{0};  // TextRevision it describes
    std::uint64_t menusRevision_ = 0;
};

}  // namespace quillark
