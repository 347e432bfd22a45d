// The preferences store in memory: names without regard to case, the first type code kept, the
// live/deleted flags, the colour list, shared dates and window rectangles on the main screen.
#include "shared/PrefsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/NilObjectException.h"
#include "framework/runtime/Scheduler.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"
#include "support/TestPrefs.h"

namespace quillark {
namespace {

using test::MakeWindow;
using test::TestPrefs;
using Lines = std::vector<std::string>;

std::vector<int> Frame(const fw::Ref<fw::Window>& w) { return {w->Top(), w->Left(), w->Height(), w->Width()}; }

TEST(PrefsManager, ANewStoreIsEmptyAndEveryGetterGivesItsDefault) {
    TestPrefs prefs;
    EXPECT_EQ(prefs.Count(), 0);
    EXPECT_EQ(prefs.thePrefs.size(), 1u);  // the placeholders only
    EXPECT_EQ(prefs.theColors.size(), 1u);
    EXPECT_FALSE(prefs.Exists("x"));
    EXPECT_FALSE(prefs.Exists(""));
    EXPECT_EQ(prefs.GetInteger("x"), 0);
    EXPECT_EQ(prefs.GetSingle("x"), 0.0f);
    EXPECT_EQ(prefs.GetDouble("x"), 0.0);
    EXPECT_FALSE(prefs.GetBoolean("x"));
    EXPECT_EQ(prefs.GetString("x"), "");
    EXPECT_EQ(prefs.GetColor("x"), fw::RGB(0, 0, 0));
    EXPECT_EQ(prefs.GetDate("x"), nullptr);
    auto window = MakeWindow(1, 2, 3, 4);
    EXPECT_FALSE(prefs.GetWindow("x", window));
    EXPECT_FALSE(prefs.GetWindowPosition("x", window));
    EXPECT_EQ(Frame(window), (std::vector<int>{1, 2, 3, 4}));
}

TEST(PrefsManager, EachTypeReadsBackThroughItsOwnGetterOnly) {
    TestPrefs prefs;
    auto date = fw::MakeRef<fw::Date>(86400.0);
    prefs.Set("int", 7);
    prefs.Set("dbl", 2.5);
    prefs.Set("str", "text");  // a literal is a String, not a Boolean
    prefs.Set("bool", true);
    prefs.Set("sgl", 0.1f);
    prefs.Set("date", date);
    prefs.Set("color", fw::RGB(255, 128, 0));
    EXPECT_EQ(prefs.Entries(), (Lines{"2 int = 7", "5 dbl = 2.5", "8 str = \"text\"", "11 bool = true",
                                      "31 sgl = 0.1", "32 date = 86400", "33 color = #1 255,128,0"}));
    EXPECT_EQ(prefs.GetInteger("int"), 7);
    EXPECT_EQ(prefs.GetDouble("dbl"), 2.5);
    EXPECT_EQ(prefs.GetString("str"), "text");
    EXPECT_TRUE(prefs.GetBoolean("bool"));
    EXPECT_EQ(prefs.GetSingle("sgl"), 0.1f);  // exactly the Single that was stored
    EXPECT_EQ(prefs.GetDate("date"), date);
    EXPECT_EQ(prefs.GetColor("color"), fw::RGB(255, 128, 0));

    // Another type's getter gives its default, as a missing name does.
    EXPECT_EQ(prefs.GetString("int"), "");
    EXPECT_EQ(prefs.GetInteger("str"), 0);
    EXPECT_EQ(prefs.GetDouble("sgl"), 0.0);
    EXPECT_EQ(prefs.GetSingle("dbl"), 0.0f);
    EXPECT_FALSE(prefs.GetBoolean("int"));
    EXPECT_EQ(prefs.GetColor("int"), fw::RGB(0, 0, 0));
    EXPECT_EQ(prefs.GetDate("int"), nullptr);
    auto window = MakeWindow(1, 2, 3, 4);
    EXPECT_FALSE(prefs.GetWindow("bool", window));
    EXPECT_EQ(Frame(window), (std::vector<int>{1, 2, 3, 4}));
}

TEST(PrefsManager, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    TestPrefs prefs;
    prefs.Set("Alpha", 1);
    prefs.Set("ALPHA", 2);
    EXPECT_EQ(prefs.Count(), 1);
    EXPECT_EQ(prefs.GetInteger("alpha"), 2);
    EXPECT_EQ(prefs.Entries(), (Lines{"2 Alpha = 2"}));
    prefs.Set("\xC3\xA9t\xC3\xA9", 3);  // Latin letters beyond ASCII fold too
    EXPECT_EQ(prefs.GetInteger("\xC3\x89T\xC3\x89"), 3);
    prefs.Set("", 4);  // the empty text is a name like any other
    EXPECT_TRUE(prefs.Exists(""));
    EXPECT_EQ(prefs.GetInteger(""), 4);
    EXPECT_EQ(prefs.Count(), 3);
}

TEST(PrefsManager, AnEntryKeepsItsFirstTypeAndPlainValuesAreConvertedToIt) {
    struct Case {
        const char* name;
        void (*first)(PrefsManager&);
        void (*then)(PrefsManager&);
        const char* entry;
    };
    const Case cases[] = {
        {"text on an Integer", [](PrefsManager& p) { p.Set("k", 5); }, [](PrefsManager& p) { p.Set("k", "12"); },
         "2 k = 12"},
        {"word on an Integer", [](PrefsManager& p) { p.Set("k", 5); }, [](PrefsManager& p) { p.Set("k", "abc"); },
         "2 k = 0"},
        {"Double on an Integer truncates", [](PrefsManager& p) { p.Set("k", 5); },
         [](PrefsManager& p) { p.Set("k", -2.7); }, "2 k = -2"},
        {"huge Double on an Integer saturates", [](PrefsManager& p) { p.Set("k", 5); },
         [](PrefsManager& p) { p.Set("k", 1e300); }, "2 k = 2147483647"},
        {"Boolean on an Integer", [](PrefsManager& p) { p.Set("k", 5); }, [](PrefsManager& p) { p.Set("k", true); },
         "2 k = 1"},
        {"Integer on a String", [](PrefsManager& p) { p.Set("k", "x"); }, [](PrefsManager& p) { p.Set("k", 42); },
         "8 k = \"42\""},
        {"Single on a String", [](PrefsManager& p) { p.Set("k", "x"); }, [](PrefsManager& p) { p.Set("k", 0.1f); },
         "8 k = \"0.1\""},
        {"Boolean on a String", [](PrefsManager& p) { p.Set("k", "x"); }, [](PrefsManager& p) { p.Set("k", false); },
         "8 k = \"False\""},
        {"text on a Boolean", [](PrefsManager& p) { p.Set("k", false); }, [](PrefsManager& p) { p.Set("k", "TRUE"); },
         "11 k = true"},
        {"Integer on a Boolean", [](PrefsManager& p) { p.Set("k", false); }, [](PrefsManager& p) { p.Set("k", 3); },
         "11 k = true"},
        {"Double on a Single", [](PrefsManager& p) { p.Set("k", 1.0f); }, [](PrefsManager& p) { p.Set("k", 0.5); },
         "31 k = 0.5"},
        {"Integer on a Double", [](PrefsManager& p) { p.Set("k", 1.5); }, [](PrefsManager& p) { p.Set("k", 3); },
         "5 k = 3"},
        // A colour, a date or a window stands for no plain value, nor the other way round: the
        // entry's value stays, and no colour of another entry is touched.
        {"colour on an Integer", [](PrefsManager& p) { p.Set("k", 1); },
         [](PrefsManager& p) { p.Set("k", fw::RGB(9, 9, 9)); }, "2 k = 1"},
        {"Integer on a colour", [](PrefsManager& p) { p.Set("k", fw::RGB(1, 2, 3)); },
         [](PrefsManager& p) { p.Set("k", 5); }, "33 k = #1 1,2,3"},
        {"Date on a String", [](PrefsManager& p) { p.Set("k", "x"); },
         [](PrefsManager& p) { p.Set("k", fw::MakeRef<fw::Date>(5.0)); }, "8 k = \"x\""},
        {"text on a Date", [](PrefsManager& p) { p.Set("k", fw::MakeRef<fw::Date>(5.0)); },
         [](PrefsManager& p) { p.Set("k", "x"); }, "32 k = 5"},
        {"window on a Boolean", [](PrefsManager& p) { p.Set("k", true); },
         [](PrefsManager& p) { p.Set("k", MakeWindow(1, 2, 3, 4)); }, "11 k = true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPrefs prefs;
        c.first(prefs);
        c.then(prefs);
        EXPECT_EQ(prefs.Entries(), Lines{c.entry});
        EXPECT_EQ(prefs.theColors.size(), std::string(c.entry).rfind("33", 0) == 0 ? 2u : 1u);
    }
}

TEST(PrefsManager, DeleteMarksAndASetAfterItAppends) {
    TestPrefs prefs;
    prefs.Set("Alpha", true);
    prefs.Set("Beta", false);
    prefs.Delete("alpha");
    EXPECT_FALSE(prefs.Exists("Alpha"));
    EXPECT_FALSE(prefs.GetBoolean("Alpha"));
    EXPECT_EQ(prefs.Count(), 2);
    prefs.Delete("nothing");  // no such name: nothing changes
    EXPECT_EQ(prefs.Count(), 2);

    prefs.Set("Alpha", true);
    EXPECT_EQ(prefs.Count(), 3);
    EXPECT_EQ(prefs.KeyIndex("ALPHA"), 3);
    EXPECT_EQ(prefs.Entries(), (Lines{"11 Alpha = true (deleted)", "11 Beta = false", "11 Alpha = true"}));

    prefs.DeleteAll();
    EXPECT_EQ(prefs.Count(), 3);
    for (const char* name : {"Alpha", "Beta"}) EXPECT_FALSE(prefs.Exists(name)) << name;
    prefs.DeleteAll();  // marking again changes nothing
    EXPECT_EQ(prefs.Count(), 3);
}

TEST(PrefsManager, ColoursAreAppendedOnceAndNeverRemoved) {
    TestPrefs prefs;
    prefs.Set("c", fw::RGB(1, 2, 3));
    ASSERT_EQ(prefs.theColors.size(), 2u);
    EXPECT_EQ(prefs.thePrefs[1].ColorIndexValue(), 1);
    prefs.Set("C", fw::RGB(4, 5, 6));  // replaced in place
    EXPECT_EQ(prefs.theColors.size(), 2u);
    EXPECT_EQ(prefs.GetColor("c"), fw::RGB(4, 5, 6));
    prefs.Delete("c");
    prefs.Set("c", fw::RGB(7, 8, 9));
    ASSERT_EQ(prefs.theColors.size(), 3u);
    EXPECT_EQ(prefs.theColors[1], fw::RGB(4, 5, 6));  // the deleted entry's colour stays
    EXPECT_EQ(prefs.GetColor("c"), fw::RGB(7, 8, 9));
}

TEST(PrefsManager, ADateIsSharedWithWhoeverStoredOrFetchedIt) {
    TestPrefs prefs;
    auto date = fw::MakeRef<fw::Date>(100.0);
    prefs.Set("when", date);
    date->SetTotalSeconds(200.0);
    EXPECT_EQ(prefs.GetDate("when")->TotalSeconds(), 200.0);
    prefs.GetDate("when")->SetTotalSeconds(300.0);
    EXPECT_EQ(date->TotalSeconds(), 300.0);
    auto other = fw::MakeRef<fw::Date>(1.0);
    prefs.Set("WHEN", other);
    EXPECT_EQ(prefs.GetDate("when"), other);
}

TEST(PrefsManager, AWindowIsStoredAsTopLeftHeightWidth) {
    TestPrefs prefs;
    prefs.Set("win", MakeWindow(40, 10, 300, 500));
    EXPECT_EQ(prefs.Entries(), Lines{"34 win = 40,10,300,500"});
    prefs.Set("WIN", MakeWindow(-40000, -2, 70000, 0));  // beyond 16 bits: held at the nearest end
    EXPECT_EQ(prefs.Entries(), Lines{"34 win = -32768,-2,32767,0"});
}

TEST(PrefsManager, ANilWindowRaisesAndStoresNothing) {
    TestPrefs prefs;
    EXPECT_THROW(prefs.Set("win", fw::Ref<fw::Window>()), fw::NilObjectException);
    EXPECT_EQ(prefs.Count(), 0);
    EXPECT_EQ(prefs.thePrefs.size(), prefs.theNames.size());
    prefs.Set("win", MakeWindow(1, 2, 3, 4));
    EXPECT_THROW(prefs.GetWindow("win", nullptr), fw::NilObjectException);
}

class PrefsWindowPlacement : public testing::Test {
protected:
    void SetUp() override {
        saved = fw::MainScreen();
        fw::Screen screen;
        screen.AvailableTop = 22;
        screen.AvailableLeft = 0;
        screen.AvailableWidth = 1024;
        screen.AvailableHeight = 746;
        fw::SetMainScreen(screen);
    }
    void TearDown() override { fw::SetMainScreen(saved); }
    fw::Screen saved;
};

// A window placed from the preferences lies inside the screen's available area, as a new window
// does, even when the preferences were saved on a larger screen.
TEST_F(PrefsWindowPlacement, AWindowPlacedFromThePreferencesLiesOnTheScreen) {
    struct Case {
        const char* name;
        std::vector<int> stored;  // top, left, height, width
        std::vector<int> sized;   // after GetWindow
        std::vector<int> moved;   // after GetWindowPosition on a 5,6,7,8 window
    };
    const Case cases[] = {
        {"off the top left and too big", {10, -50, 2000, 3000}, {22, 0, 746, 1024}, {22, 0, 7, 8}},
        {"fitting as stored", {100, 100, 300, 500}, {100, 100, 300, 500}, {100, 100, 7, 8}},
        {"low on the screen comes up to fit", {300, 100, 700, 500}, {68, 100, 700, 500}, {300, 100, 7, 8}},
        {"off the bottom right", {900, 1500, 100, 200}, {668, 824, 100, 200}, {761, 1016, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPrefs prefs;
        prefs.Set("w", MakeWindow(c.stored[0], c.stored[1], c.stored[2], c.stored[3]));
        auto window = MakeWindow(5, 6, 7, 8);
        EXPECT_TRUE(prefs.GetWindow("W", window));
        EXPECT_EQ(Frame(window), c.sized);
        auto moved = MakeWindow(5, 6, 7, 8);
        EXPECT_TRUE(prefs.GetWindowPosition("w", moved));
        EXPECT_EQ(Frame(moved), c.moved);
    }
}

// Where the backend knows the bars a window shows above its content (title bar, menu bar), they
// lie inside the area too, also for a window taller than the screen.
TEST_F(PrefsWindowPlacement, TheBarsAboveAPlacedWindowLieOnTheScreen) {
    fw::Screen screen = fw::MainScreen();
    screen.WindowBarsHeight = 30;
    fw::SetMainScreen(screen);
    struct Case {
        const char* name;
        std::vector<int> stored;  // top, left, height, width
        std::vector<int> sized;   // after GetWindow
        std::vector<int> moved;   // after GetWindowPosition on a window of the stored size
    };
    const Case cases[] = {
        {"above the top", {-300, 100, 300, 500}, {52, 100, 300, 500}, {52, 100, 300, 500}},
        {"at the area's top", {22, 100, 300, 500}, {52, 100, 300, 500}, {52, 100, 300, 500}},
        {"just below the bars", {52, 100, 300, 500}, {52, 100, 300, 500}, {52, 100, 300, 500}},
        {"taller than the screen", {-300, 100, 2000, 500}, {52, 100, 716, 500}, {52, 100, 2000, 500}},
        {"taller and low", {600, 100, 2000, 500}, {52, 100, 716, 500}, {52, 100, 2000, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPrefs prefs;
        prefs.Set("w", MakeWindow(c.stored[0], c.stored[1], c.stored[2], c.stored[3]));
        auto window = MakeWindow(5, 6, 7, 8);
        EXPECT_TRUE(prefs.GetWindow("w", window));
        EXPECT_EQ(Frame(window), c.sized);
        auto moved = MakeWindow(5, 6, c.stored[2], c.stored[3]);
        EXPECT_TRUE(prefs.GetWindowPosition("w", moved));
        EXPECT_EQ(Frame(moved), c.moved);
    }
}

TEST(PrefsManager, OfTwoLiveEntriesOfOneNameTheFirstIsFoundUntilItIsDeleted) {
    TestPrefs prefs;
    // Only a file can hold two live entries of one name.
    prefs.ReadBytes(std::string("\0\0\0\2" "\x02\x01k\0\0\0\x01" "\x02\x01K\0\0\0\x02", 4 + 7 + 7));
    ASSERT_EQ(prefs.Count(), 2);
    EXPECT_EQ(prefs.GetInteger("k"), 1);
    prefs.Set("k", 10);
    EXPECT_EQ(prefs.Entries(), (Lines{"2 k = 10", "2 K = 2"}));
    prefs.Delete("k");
    EXPECT_EQ(prefs.GetInteger("k"), 2);
}

// The store has no lock: a job's thread may store while another thread's lookup yields between
// entries, and the lookup must see what was appended meanwhile.
TEST(PrefsManagerThreads, ALookupSeesEntriesAppendedWhileItYields) {
    auto& scheduler = fw::Scheduler::Instance();
    const fw::SchedulerOptions saved = scheduler.Options();
    fw::SchedulerOptions everyYield;
    everyYield.ticker = false;
    everyYield.switchEveryNthYield = 1;
    scheduler.Configure(everyYield);

    TestPrefs prefs;
    for (const char* name : {"a", "b", "c", "d", "e"}) prefs.Set(name, true);
    bool found = false;
    // The storing thread starts first, so its own lookup ends one pass ahead of the other's.
    scheduler.Spawn([&] { prefs.Set("late", true); });
    scheduler.Spawn([&] { found = prefs.Exists("late"); });
    scheduler.RunUntilIdle();
    scheduler.Configure(saved);

    EXPECT_TRUE(found);
    EXPECT_EQ(prefs.Count(), 6);
    EXPECT_EQ(prefs.theNames.size(), prefs.theFlags.size());
}

TEST(PrefsManager, TheOptionsWindowHooksDoNothing) {
    TestPrefs prefs;
    prefs.AddToPrefsWindow("a", "b", "c", "d", 1);
    prefs.AddToPrefsWindow("a", "b", "c", "d", 1, "e");
    EXPECT_EQ(prefs.Count(), 0);
}

}  // namespace
}  // namespace quillark
