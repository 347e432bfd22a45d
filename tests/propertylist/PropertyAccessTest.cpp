// Values by key: the text, Boolean and integer accessors, the PropertyChanged they raise, and
// lookups from a job's cooperative thread while the event thread edits the list.
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/runtime/Scheduler.h"
#include "framework/runtime/Yield.h"
#include "framework/headless/HeadlessSession.h"
#include "support/PanelWindow.h"

namespace quillark {
namespace {

using Changes = std::vector<std::pair<std::string, std::string>>;

// Fixture giving each test its own headless session and a freshly opened sample panel, whose list
// is reached through a reference.
class PropertyAccessTest : public ::testing::Test {
protected:
    // Declared before panel, so it is constructed first and destroyed last.
    fw::HeadlessSession session;
    fw::Ref<test::PanelWindow> panel = test::OpenPanel();
    // A reference into the list of the panel this fixture holds; it stays valid while panel keeps
    // the window alive.
    PropertyListBox& list = *panel->list;
};

// Lookups ignore case, so "PAGEROT", "pagerot" and "PageRot" all reach one row. A key with no row
// gives empty text, false or 0 rather than failing.
TEST_F(PropertyAccessTest, GettersFindTheRowWithoutCaseAndGiveNeutralResultsForUnknownKeys) {
    EXPECT_EQ(list.GetProperty("PAGEROT"), "Don't Change");
    EXPECT_EQ(list.GetProperty("pagerot"), "Don't Change");
    EXPECT_EQ(list.GetProperty("nosuchkey"), "");
    EXPECT_EQ(list.PropertyText("PageRot"), "Don't Change") << "the stored text, read in place";
    EXPECT_EQ(list.PropertyText("nosuchkey"), "");
    EXPECT_FALSE(list.GetBooleanProperty("nosuchkey"));
    EXPECT_EQ(list.GetIntegerProperty("nosuchkey"), 0);
    // The empty key may name a header row, whose value is empty, so either outcome reads as "".
    EXPECT_EQ(list.GetProperty(""), "") << "a header's empty value, or nothing: never a crash";
}

// Each value is written through SetProperty and read back under the upper-case key, so the table
// also checks that lookup ignores case. Only an exact word counts: blanks, longer words, "ON" and
// "-1" all read false.
TEST_F(PropertyAccessTest, OnlyTheFiveTrueWordsReadAsTrue) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1", true},  {"t", true},  {"T", true},   {"TRUE", true}, {"true", true}, {"y", true},
        {"Yes", true}, {"0", false}, {"", false},   {"ON", false},  {"X", false},   {" 1", false},
        {"1 ", false}, {"yess", false}, {"-1", false},
    };
    // Every case overwrites the same "note" row. The failure message quotes the value so that
    // leading and trailing blanks are visible.
    for (const auto& [value, expected] : cases) {
        list.SetProperty("note", value);
        EXPECT_EQ(list.GetBooleanProperty("NOTE"), expected) << "\"" << value << "\"";
    }
}

// The handler records each event and also reads the row back, which proves the text and the mark
// are both stored before PropertyChanged fires.
TEST_F(PropertyAccessTest, SetBooleanPropertyWritesTheWordAndTheMarkThenTellsTheOwner) {
    std::vector<std::string> seenInHandler;
    // Assigning PropertyChanged replaces the panel's handler, so this handler appends to
    // panel->changes itself to keep that record.
    list.PropertyChanged = [&](const fw::String& key, const fw::String& value) {
        panel->changes.emplace_back(key, value);
        seenInHandler.push_back(list.GetProperty(key) + "/" + (list.CellCheck(test::kCheck, 2) ? "ticked" : "clear"));
    };
    // Column 2 holds the value: true writes the text "1" and ticks the mark, and false writes "0"
    // and clears it.
    list.SetBooleanProperty("RecurseFldr", true);
    EXPECT_EQ(list.Cell(test::kCheck, 2), "1");
    EXPECT_TRUE(list.CellCheck(test::kCheck, 2));
    list.SetBooleanProperty("recursefldr", false);
    EXPECT_EQ(list.Cell(test::kCheck, 2), "0");
    EXPECT_FALSE(list.CellCheck(test::kCheck, 2));
    // The first call passed "RecurseFldr", yet both events carry the lower-case key stored in the
    // row, not the caller's spelling.
    EXPECT_EQ(panel->changes, (Changes{{"recursefldr", "1"}, {"recursefldr", "0"}})) << "the key as the row stores it";
    EXPECT_EQ(seenInHandler, (std::vector<std::string>{"1/ticked", "0/clear"})) << "written before the event";

    // SetProperty writes the text alone: the mark stays as it was.
    list.SetProperty("recursefldr", "1");
    // The text reads true while the mark stays clear, so text and mark can disagree after
    // SetProperty.
    EXPECT_TRUE(list.GetBooleanProperty("recursefldr"));
    EXPECT_FALSE(list.CellCheck(test::kCheck, 2));
}

// Each write stores plain decimal text, with no grouping and no sign on positives. Both extremes
// of int32 survive the round trip, and each write raises one event carrying that text.
TEST_F(PropertyAccessTest, IntegersAreWrittenAsPlainDecimalsAndReadFromTheTextsStart) {
    const std::vector<std::pair<std::int32_t, const char*>> written = {
        {0, "0"}, {-42, "-42"}, {7, "7"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
    };
    for (const auto& [value, text] : written) {
        list.SetIntegerProperty("transdur", value);
        EXPECT_EQ(list.GetProperty("transdur"), text);
        EXPECT_EQ(list.GetIntegerProperty("transdur"), value);
        // changes.back() is this write's event, because the panel's handler appends one pair per
        // change.
        EXPECT_EQ(panel->changes.back(), (std::pair<std::string, std::string>{"transdur", text}));
    }
    // Reading takes the number at the start of the text and stops at the first character that
    // doesn't fit. "12abc" gives 12, a leading blank is skipped, "-3.9" truncates to -3, a number
    // too large clamps to INT_MAX, and "1e3" is read with its exponent as 1000.
    const std::vector<std::pair<const char*, std::int32_t>> read = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {" 7", 7}, {"-3.9", -3}, {"99999999999", INT_MAX}, {"1e3", 1000},
    };
    for (const auto& [text, value] : read) {
        list.SetProperty("transdur", text);
        EXPECT_EQ(list.GetIntegerProperty("transdur"), value) << "\"" << text << "\"";
    }
}

// Comparing Serialize before and after shows that no row's value or state moved, on top of no
// event being raised.
TEST_F(PropertyAccessTest, SettersOfAnUnknownKeyChangeNothingAndRaiseNothing) {
    const fw::String before = list.Serialize();
    list.SetProperty("nosuchkey", "x");
    list.SetBooleanProperty("nosuchkey", true);
    list.SetIntegerProperty("nosuchkey", 5);
    EXPECT_TRUE(panel->changes.empty());
    EXPECT_EQ(list.Serialize(), before);
}

// The handler calls SetProperty on another row while handling an event. The nested event is
// recorded after the outer one, because the outer pair was appended first. "90" picks "5", and any
// other value picks "1".
TEST_F(PropertyAccessTest, AHandlerMaySetOtherRowsAndEachSetRaisesItsOwnEvent) {
    Changes order;
    list.PropertyChanged = [&](const fw::String& key, const fw::String& value) {
        order.emplace_back(key, value);
        if (fw::Equals(key, "pagerot")) list.SetProperty("transdur", value == "90" ? "5" : "1");
    };
    list.SetProperty("PageRot", "90");
    EXPECT_EQ(order, (Changes{{"pagerot", "90"}, {"transdur", "5"}}));
    EXPECT_EQ(list.GetProperty("transdur"), "5");
}

// After Close the list still stores values, but it raises no PropertyChanged.
TEST_F(PropertyAccessTest, AClosedWindowsListKeepsItsValuesButRaisesNothing) {
    panel->Close();
    list.SetProperty("transdur", "9");
    EXPECT_EQ(list.GetProperty("transdur"), "9");
    EXPECT_TRUE(panel->changes.empty());
}

// Lookups have to follow the rows' current keys and positions through each edit below. No index
// fixed when a row was added may be relied on.
TEST_F(PropertyAccessTest, LookupsFollowRowsAddedRemovedMovedAndRekeyed) {
    list.AddProperty("alpha", "Alpha:", PropertyListBox::TypeEditableText, "a", true);
    list.AddProperty("beta", "Beta:", PropertyListBox::TypeEditableText, "b", true);
    // A key with bytes beyond ASCII, looked up below in the other case.
    list.AddProperty("\xC3\xBC" "ber", "\xC3\x9C" "ber:", PropertyListBox::TypeEditableText, "u", true);
    EXPECT_EQ(list.GetProperty("BETA"), "b");
    EXPECT_EQ(list.GetProperty("\xC3\x9C" "BER"), "u") << "letters beyond ASCII match without case too";

    // Three rows were just appended (alpha, beta and the third), so beta is second from the end.
    // Its index stays right because the only insert above it is removed again before the index is
    // used.
    const int beta = list.ListCount() - 2;
    // The cases run in order and each builds on the state the previous ones left. A case with an
    // empty change checks a second key against the previous change.
    const struct {
        const char* name;
        std::function<void()> change;
        const char* key;
        const char* value;
    } kCases[] = {
        {"a row inserted above", [&] { list.InsertRow(0, "inserted"); }, "beta", "b"},
        {"that row removed", [&] { list.RemoveRow(0); }, "beta", "b"},
        {"a key edited in place: the old key is gone", [&] { list.SetCell(beta, PropertyListBox::KeyColumn, "gamma"); },
         "beta", ""},
        {"and the new key names the row", [] {}, "Gamma", "b"},
        {"a second row with that key: the first still holds", [&] {
             // A duplicate key: the lookup still answers with the first row in list order.
             list.AddProperty("gamma", "Gamma:", PropertyListBox::TypeEditableText, "later", true);
         }, "gamma", "b"},
        {"the first one renamed back: the later one answers", [&] {
             // beta takes its old key back, so the later row is now the only one keyed "gamma".
             list.SetCell(beta, PropertyListBox::KeyColumn, "beta");
         }, "gamma", "later"},
        {"the renamed row", [] {}, "beta", "b"},
        {"an earlier row renamed to a later row's key: the earlier one answers", [&] {
             // The beta row sits above the later gamma row, so after this rename it is the one a
             // lookup finds.
             list.SetCell(beta, PropertyListBox::KeyColumn, "gamma");
         }, "GAMMA", "b"},
        {"and the old key is gone", [] {}, "beta", ""},
        {"a long key, matched without case", [&] {
             list.AddProperty("openActionDestination", "Dest:", PropertyListBox::TypeEditableText, "long", true);
         }, "OPENACTIONDESTINATION", "long"},
        // Keys that differ only in bytes that fold together in the hash, but are not letters.
        {"keys alike but for [ and {", [&] {
             // "[" and "{" differ only in the bit that separates the cases of ASCII letters.
             // Folding case on every byte would merge them, so the compare has to tell these keys
             // apart.
             list.AddProperty("k[", "K:", PropertyListBox::TypeEditableText, "square", true);
             list.AddProperty("k{", "K:", PropertyListBox::TypeEditableText, "curly", true);
         }, "K{", "curly"},
        {"and the other one", [] {}, "k[", "square"},
        {"rows sorted by key, in place", [&] {
             // Sorting moves rows in place, and a lookup must still find alpha by its key
             // afterwards.
             list.SetSortedColumn(PropertyListBox::KeyColumn);
             list.Sort();
         }, "alpha", "a"},
    };
    for (const auto& c : kCases) {
        // Tags any failure inside this iteration with the case's name.
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(list.GetProperty(c.key), c.value);
    }
}

// A job reads the list from its fiber while the user and the window change it on the event
// thread, with a switch at every yield: each value read is a whole value of the row asked for,
// and a menu position always fits one state of that row. A lookup itself never yields; the job
// yields between lookups, as its steps do, and rows are added meanwhile.
TEST_F(PropertyAccessTest, LookupsFromAJobFiberReadWholeValuesOfTheirOwnRow) {
    // The scheduler is one shared instance. With the ticker off and a switch on every yield,
    // control passes between the job and this thread only at explicit yields.
    fw::Scheduler& scheduler = fw::Scheduler::Instance();
    fw::SchedulerOptions options;
    options.ticker = false;
    options.switchEveryNthYield = 1;
    scheduler.Configure(options);

    list.AddProperty("k", "Key:", PropertyListBox::TypeEditableText, "first value of k", true);
    // "d" is position 4 and "a" is position 1. The loop alternates them, so any other position
    // read would be an impossible state of the row.
    list.SetMenuList("pagerot", "a;b;c;d");
    list.SetProperty("pagerot", "d");
    // The three values k cycles through, one of them empty. Every read must equal one of these
    // exactly.
    const std::vector<fw::String> values = {"first value of k", "a second, longer value of k", ""};

    std::vector<fw::String> read;
    std::vector<int> positions;
    bool done = false;
    // The job makes 300 passes, each with three lookups and one yield. Results go into the
    // captured vectors, and done marks that the job finished.
    scheduler.Spawn([&] {
        for (int i = 0; i < 300; ++i) {
            read.push_back(list.GetProperty("k"));
            positions.push_back(list.GetValueIndex("pagerot"));
            // The result is dropped; this lookup only has to complete while the check box is being
            // clicked.
            list.GetBooleanProperty("recursefldr");
            fw::Yield();
        }
        done = true;
    });
    // The edit loop runs until the job finishes, capped at 100000 passes so a job that never ends
    // cannot hang the test.
    for (int i = 0; !done && i < 100000; ++i) {
        // i modulo 3 picks the next value, so k takes each value in turn.
        list.SetProperty("k", values[static_cast<std::size_t>(i) % values.size()]);
        list.SetProperty("transdur", "t" + std::to_string(i));
        // Odd passes set "a" and even passes set "d".
        list.SetProperty("pagerot", i % 2 ? "a" : "d");
        list.UserClickCheckBox(test::kCheck, 2);
        // Every 50th pass appends a row, so the row storage grows while the job is looking rows
        // up.
        if (i % 50 == 0) list.AddProperty("added" + std::to_string(i), "Added:", PropertyListBox::TypePlain, "", true);
        scheduler.YieldNow();
    }
    // Runs pending work until the session is idle, so a job still running can finish before done
    // is asserted.
    session.RunUntilIdle();
    ASSERT_TRUE(done);

    std::set<fw::String> distinct;
    for (const fw::String& value : read) {
        EXPECT_NE(std::find(values.begin(), values.end(), value), values.end()) << "read \"" << value << "\"";
        distinct.insert(value);
    }
    // More than one distinct value shows that some edits landed between the job's reads.
    EXPECT_GT(distinct.size(), 1u) << "the edits really interleaved with the lookups";
    for (int position : positions) EXPECT_TRUE(position == 1 || position == 4) << "position " << position;
}

}  // namespace
}  // namespace quillark
