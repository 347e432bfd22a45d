// The application's preferences: typed values looked up by name (ignoring case), kept in memory
// and written to the preferences file only by Save. Entries are never removed from the arrays:
// Delete marks them, so indices follow the order in which names were first stored.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/text/Date.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"
#include "shared/PrefValue.h"

namespace fw {
class BinaryStream;
class FolderItem;
class Window;
}  // namespace fw

namespace quillark {

class PrefsManager {
public:
    // A store without a file and without entries.
    PrefsManager();
    // Binds the store to `file` and reads it; nil leaves the store empty and without a file.
    explicit PrefsManager(const fw::Ref<fw::FolderItem>& file);
    virtual ~PrefsManager();

    virtual void Set(std::string_view name, std::int32_t value);
    virtual void Set(std::string_view name, const fw::String& value);
    virtual void Set(std::string_view name, const char* value);  // else a literal would pick the Boolean
    virtual void Set(std::string_view name, float value);
    virtual void Set(std::string_view name, double value);
    virtual void Set(std::string_view name, bool value);

    // Writes the live entries to the bound file, replacing it only once the new file is complete.
    // True when the file was written; false when there is no file or it could not be written,
    // in which case the old file is left as it was.
    virtual bool Save();
    // Binds the store to `file` (every later Save writes there too) and saves; nil does nothing.
    virtual bool SaveAs(const fw::Ref<fw::FolderItem>& file);

    // Keeps the Date object itself: later changes to it show in GetDate.
    virtual void Set(std::string_view name, const fw::Ref<fw::Date>& value);
    virtual void Set(std::string_view name, fw::Color value);

    virtual std::int32_t GetInteger(std::string_view name) const;
    virtual float GetSingle(std::string_view name) const;
    virtual double GetDouble(std::string_view name) const;
    virtual bool GetBoolean(std::string_view name) const;
    virtual fw::String GetString(std::string_view name) const;
    virtual fw::Color GetColor(std::string_view name) const;
    virtual fw::Ref<fw::Date> GetDate(std::string_view name) const;

    // Empties the store and reads its file again.
    virtual void Refresh();

    // Stores the window's top, left, height and width (a nil window raises the nil-object exception).
    virtual void Set(std::string_view name, const fw::Ref<fw::Window>& window);
    // Moves and sizes the window from a window-rectangle entry, no larger than the main screen's
    // available area and wholly inside it; false and the window untouched without such an entry.
    virtual bool GetWindow(std::string_view name, const fw::Ref<fw::Window>& window) const;

    virtual void Delete(std::string_view name);
    virtual void DeleteAll();
    // Entries stored since the store was made or refreshed, deleted ones included.
    virtual int Count() const;
    virtual bool Exists(std::string_view name) const;

    virtual void AddToPrefsWindow(std::string_view, std::string_view, std::string_view, std::string_view, int);
    virtual void AddToPrefsWindow(std::string_view, std::string_view, std::string_view, std::string_view, int,
                                  std::string_view);

    // As GetWindow, but only moves the window and keeps its size.
    virtual bool GetWindowPosition(std::string_view name, const fw::Ref<fw::Window>& window) const;

    std::vector<int> theFlags;  // per entry: 0 live, 1 deleted

protected:
    // The index of the first live entry of that name (ignoring case), 0 if none.
    virtual int KeyIndex(std::string_view name) const;
    // Appends the records of the bound file to the store.
    virtual void Read();

    // The file format on any stream: ReadFrom appends the records it finds, WriteTo writes the live
    // entries. Read and Save use them on the bound file.
    void ReadFrom(fw::BinaryStream& stream);
    void WriteTo(fw::BinaryStream& stream) const;

    std::vector<PrefValue> thePrefs;
    fw::Ref<fw::FolderItem> pFile;
    std::vector<int> theTypes;
    std::vector<fw::String> theNames;
    std::vector<fw::Color> theColors;

private:
    // The live entry of that name and type code, or 0.
    int TypedIndex(std::string_view name, int typeCode) const;
    fw::Color ColorAt(std::int32_t index) const;
    // Stores `value` under `name`: overwrites a live entry in place, or appends a new one.
    void Store(std::string_view name, int typeCode, PrefValue value);
    void Append(std::string_view name, int typeCode, PrefValue value);
    bool PlaceWindow(std::string_view name, const fw::Ref<fw::Window>& window, bool resize) const;
    void ResetToPlaceholders();
    bool ReadRecord(fw::BinaryStream& stream);
    bool IsWritable(std::size_t i) const;

    // Each name upper-cased once, beside theNames, so that lookups need not upper-case every entry.
    std::vector<fw::String> upperNames_;
};

}  // namespace quillark
