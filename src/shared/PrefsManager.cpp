// The in-memory side of the preferences store: storing, finding, reading back, deleting and
// placing windows. Lookups yield between entries but never between a match and its use, and a
// store appends to all its arrays without yielding, so cooperative threads always see them whole.
#include "shared/PrefsManager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/files/FolderItem.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"
#include "framework/runtime/Yield.h"

namespace quillark {

namespace {

// Window sizes outside the 16-bit fields are held at the nearest value that fits.
std::int16_t ToShort(int v) {
    return static_cast<std::int16_t>(
        std::clamp(v, int(std::numeric_limits<std::int16_t>::min()), int(std::numeric_limits<std::int16_t>::max())));
}

WindowRect RectOf(const fw::Window& window) {
    return WindowRect{ToShort(window.Top()), ToShort(window.Left()), ToShort(window.Height()),
                      ToShort(window.Width())};
}

}  // namespace

PrefsManager::PrefsManager() { ResetToPlaceholders(); }

PrefsManager::~PrefsManager() = default;

void PrefsManager::ResetToPlaceholders() {
    thePrefs.assign(1, PrefValue());
    theTypes.assign(1, kPrefNone);
    theNames.assign(1, fw::String());
    theColors.assign(1, fw::RGB(0, 0, 0));
    theFlags.assign(1, 0);
    upperNames_.assign(1, fw::String());
}

int PrefsManager::KeyIndex(std::string_view name) const {
    const fw::String wanted = fw::Uppercase(name);
    // The bound is read again on every pass: another thread may append while this one yields.
    for (std::size_t i = 1; i < thePrefs.size(); ++i) {
        if (theFlags[i] == 0 && fw::Equals(upperNames_[i], wanted)) return static_cast<int>(i);
        fw::Yield();
    }
    return 0;
}

int PrefsManager::TypedIndex(std::string_view name, int typeCode) const {
    const int i = KeyIndex(name);
    return (i > 0 && theTypes[i] == typeCode) ? i : 0;
}

void PrefsManager::Append(std::string_view name, int typeCode, PrefValue value) {
    thePrefs.push_back(std::move(value));
    theNames.emplace_back(name);
    theTypes.push_back(typeCode);
    theFlags.push_back(0);
    upperNames_.push_back(fw::Uppercase(name));
}

void PrefsManager::Store(std::string_view name, int typeCode, PrefValue value) {
    const int i = KeyIndex(name);
    if (i == 0) {
        Append(name, typeCode, std::move(value));
        return;
    }
    // A live entry keeps its first type code. Plain values are converted to it; a colour, a date
    // or a window rectangle stored under an entry of another type leaves its value alone, since
    // neither side can stand for the other.
    if (theTypes[i] == typeCode)
        thePrefs[i] = std::move(value);
    else if (thePrefs[i].IsPlain() && value.IsPlain())
        thePrefs[i] = value.ConvertedTo(theTypes[i]);
    theFlags[i] = 0;
}

void PrefsManager::Set(std::string_view name, std::int32_t value) { Store(name, kPrefInteger, PrefValue(value)); }
void PrefsManager::Set(std::string_view name, const fw::String& value) { Store(name, kPrefString, PrefValue(value)); }
void PrefsManager::Set(std::string_view name, const char* value) { Set(name, fw::String(value ? value : "")); }
void PrefsManager::Set(std::string_view name, float value) { Store(name, kPrefSingle, PrefValue(value)); }
void PrefsManager::Set(std::string_view name, double value) { Store(name, kPrefDouble, PrefValue(value)); }
void PrefsManager::Set(std::string_view name, bool value) { Store(name, kPrefBoolean, PrefValue(value)); }
void PrefsManager::Set(std::string_view name, const fw::Ref<fw::Date>& value) {
    Store(name, kPrefDate, PrefValue(value));
}

void PrefsManager::Set(std::string_view name, fw::Color value) {
    const int i = KeyIndex(name);
    if (i == 0) {
        // The colour and the entry that points to it are appended together, without a yield.
        theColors.push_back(value);
        Append(name, kPrefColor, PrefValue(PrefValue::ColorIndex{static_cast<std::int32_t>(theColors.size() - 1)}));
        return;
    }
    const std::int32_t k = thePrefs[i].ColorIndexValue();
    if (theTypes[i] == kPrefColor && k >= 1 && static_cast<std::size_t>(k) < theColors.size()) theColors[k] = value;
    theFlags[i] = 0;
}

void PrefsManager::Set(std::string_view name, const fw::Ref<fw::Window>& window) {
    const WindowRect rect = RectOf(*window);  // a nil window raises before anything changes
    Store(name, kPrefWindowRect, PrefValue(rect));
}

std::int32_t PrefsManager::GetInteger(std::string_view name) const {
    const int i = TypedIndex(name, kPrefInteger);
    return i > 0 ? thePrefs[i].IntegerValue() : 0;
}

float PrefsManager::GetSingle(std::string_view name) const {
    const int i = TypedIndex(name, kPrefSingle);
    return i > 0 ? thePrefs[i].SingleValue() : 0.0f;
}

double PrefsManager::GetDouble(std::string_view name) const {
    const int i = TypedIndex(name, kPrefDouble);
    return i > 0 ? thePrefs[i].DoubleValue() : 0.0;
}

bool PrefsManager::GetBoolean(std::string_view name) const {
    const int i = TypedIndex(name, kPrefBoolean);
    return i > 0 && thePrefs[i].BooleanValue();
}

fw::String PrefsManager::GetString(std::string_view name) const {
    const int i = TypedIndex(name, kPrefString);
    return i > 0 ? thePrefs[i].StringValue() : fw::String();
}

fw::Color PrefsManager::GetColor(std::string_view name) const {
    const int i = TypedIndex(name, kPrefColor);
    return i > 0 ? ColorAt(thePrefs[i].ColorIndexValue()) : fw::RGB(0, 0, 0);
}

fw::Color PrefsManager::ColorAt(std::int32_t index) const {
    if (index < 1 || static_cast<std::size_t>(index) >= theColors.size()) return fw::RGB(0, 0, 0);
    return theColors[index];
}

fw::Ref<fw::Date> PrefsManager::GetDate(std::string_view name) const {
    const int i = TypedIndex(name, kPrefDate);
    return i > 0 ? thePrefs[i].DateValue() : nullptr;
}

bool PrefsManager::PlaceWindow(std::string_view name, const fw::Ref<fw::Window>& window, bool resize) const {
    const int i = TypedIndex(name, kPrefWindowRect);
    if (i == 0) return false;
    const WindowRect stored = thePrefs[i].WindowRectValue();
    const fw::Screen screen = fw::MainScreen();
    if (resize) {
        window->SetHeight(std::min<int>(stored.height, screen.HeightWithin()));
        window->SetWidth(std::min<int>(stored.width, screen.AvailableWidth));
    }
    // The whole window within the screen's area, as a new window is placed: preferences saved on
    // a larger screen must not open it out of reach.
    window->SetTop(screen.TopWithin(stored.top, window->Height()));
    window->SetLeft(screen.LeftWithin(stored.left, window->Width()));
    return true;
}

bool PrefsManager::GetWindow(std::string_view name, const fw::Ref<fw::Window>& window) const {
    return PlaceWindow(name, window, /*resize*/ true);
}

bool PrefsManager::GetWindowPosition(std::string_view name, const fw::Ref<fw::Window>& window) const {
    return PlaceWindow(name, window, /*resize*/ false);
}

void PrefsManager::Delete(std::string_view name) {
    const int i = KeyIndex(name);
    if (i > 0) theFlags[i] = 1;
}

void PrefsManager::DeleteAll() {
    for (std::size_t i = 1; i < theFlags.size(); ++i) {
        theFlags[i] = 1;
        fw::Yield();
    }
}

int PrefsManager::Count() const { return static_cast<int>(theNames.size() - 1); }

bool PrefsManager::Exists(std::string_view name) const { return KeyIndex(name) > 0; }

void PrefsManager::AddToPrefsWindow(std::string_view, std::string_view, std::string_view, std::string_view, int) {}

void PrefsManager::AddToPrefsWindow(std::string_view, std::string_view, std::string_view, std::string_view, int,
                                    std::string_view) {}

}  // namespace quillark
