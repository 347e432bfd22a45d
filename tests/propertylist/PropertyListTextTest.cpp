// The list as one text: the exact form Serialize writes, reading it back into a list of the same
// rows, and text that does not fit the list or is malformed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/headless/HeadlessSession.h"
#include "support/PanelWindow.h"

namespace quillark {
namespace {

using Changes = std::vector<std::pair<std::string, std::string>>;

// A header, a text row and a disabled check box. The last argument is the row's state, written as
// "0" for flag.
void FillExample(PropertyListBox& list) {
    list.AddProperty("grp", "Group", PropertyListBox::TypeGroup, "", true);
    list.AddProperty("name", "Name:", PropertyListBox::TypeEditableText, "ab", true);
    list.AddProperty("flag", "Flag", PropertyListBox::TypeCheckBox, "1", false);
}

class PropertyListTextTest : public ::testing::Test {
protected:
    fw::HeadlessSession session;
    fw::Ref<test::PanelWindow> panel = test::OpenPanel();
    PropertyListBox& list = *panel->list;
};

// Each record holds the key, Tab and the state, "1" or "0". A setting row then adds Tab, the
// value's length, Tab and the value. A header stops after its state. Records follow each other
// with nothing between them, as in "name\t1\t2\tab".
TEST_F(PropertyListTextTest, SerializeWritesKeyStateAndCountedValuePerRow) {
    auto example = test::OpenPanel(FillExample);
    EXPECT_EQ(example->list->Serialize(), "grp\t1\tname\t1\t2\tabflag\t0\t1\t1");

    auto empty = test::OpenPanel([](PropertyListBox&) {});
    EXPECT_EQ(empty->list->Serialize(), "");

    // An empty value still has its length; lengths count characters, not bytes.
    example->list->SetProperty("name", "");
    example->list->SetProperty("flag", "Größe");
    // "Größe" takes more bytes than characters, and its length is written as 5.
    EXPECT_EQ(example->list->Serialize(), "grp\t1\tname\t1\t0\tflag\t0\t5\tGröße");
    EXPECT_TRUE(example->changes.size() == 2);
}

// The length counts characters, so values that hold Tab, CR or LF still read back whole.
TEST_F(PropertyListTextTest, ValuesWithTabsAndLineEndsRoundTripWhole) {
    const fw::String awkward = "a\tb\rc\td\ne fg";  // 12 characters
    list.SetProperty("outputname", awkward);
    list.SetProperty("transdur", "Größe\t€");
    list.SetState("pagerot", false);
    const fw::String text = list.Serialize();
    // The next record's key follows right after the 12 counted characters.
    EXPECT_NE(text.find("outputname\t1\t12\t" + awkward + "recursefldr"), fw::String::npos);

    auto other = test::OpenPanel();
    // Reading the text into a fresh panel with the same rows reproduces the text exactly.
    other->list->Deserialize(text);
    EXPECT_EQ(other->list->Serialize(), text);
    EXPECT_EQ(other->list->GetProperty("outputname"), awkward);
    EXPECT_EQ(other->list->GetProperty("transdur"), "Größe\t€");
    EXPECT_FALSE(other->list->GetState("pagerot"));
    EXPECT_FALSE(other->list->GetState("pagemode")) << "disabled in the text too";

    // One PropertyChanged per setting row, in row order; headers have none.
    Changes expected;
    // types[r] > 0 picks setting rows. Column 0 is the key and column 2 is the value.
    for (int r = 0; r < list.ListCount(); ++r)
        if (list.types[r] > 0) expected.emplace_back(list.Cell(r, 0), list.Cell(r, 2));
    EXPECT_EQ(other->changes, expected);
}

TEST_F(PropertyListTextTest, RowsTheTextLeavesOutKeepTheirValuesAndStates) {
    // Keys in the text match without case, and an empty state field enables the row. Rows the text
    // leaves out keep their value and state.
    list.Deserialize("PAGEROT\t1\t3\t180NOTE\t\t1\tx");
    EXPECT_EQ(list.GetProperty("pagerot"), "180") << "keys match without case";
    EXPECT_EQ(list.GetProperty("note"), "x");
    EXPECT_TRUE(list.GetState("note")) << "an empty state field enables";
    EXPECT_EQ(list.GetProperty("outputname"), "$F");
    EXPECT_FALSE(list.GetState("pagemode"));
    EXPECT_EQ(panel->changes, (Changes{{"pagerot", "180"}, {"note", "x"}})) << "the events carry the row's own key";

    // Any state other than "0" enables, even "yes" or "anything".
    list.Deserialize("pagerot\tyes\t3\t270pagemode\tanything\t4\tNone");
    EXPECT_TRUE(list.GetState("pagerot"));
    EXPECT_TRUE(list.GetState("pagemode")) << "only \"0\" disables";
}

// A header record holds only a key and a state, so one the list lacks is skipped and reading goes
// on with the next record.
TEST_F(PropertyListTextTest, AHeaderTheListLacksIsPassedOverWithItsState) {
    list.Deserialize("oldgroup\t1\toutputname\t1\t4\tdone");
    EXPECT_EQ(list.GetProperty("outputname"), "done");
}

// None of these texts holds a whole record, so nothing changes and no event is raised.
TEST_F(PropertyListTextTest, TextsThatChangeNothing) {
    const fw::String before = list.Serialize();
    for (const char* text : {"", "x", "\t", "outputname", "outputname\t0"}) {
        list.Deserialize(text);
        EXPECT_EQ(list.Serialize(), before) << "\"" << text << "\"";
    }
    EXPECT_TRUE(panel->changes.empty());
}

// Each case reads into a fresh panel. The length is read like a leading number: a negative or
// non-numeric length gives an empty value, "2.9" takes 2, leading blanks are skipped, and a length
// past the end takes what remains.
TEST_F(PropertyListTextTest, MalformedTextEndsTheReadingWithoutHarm) {
    struct Case {
        const char* name;
        std::string text;
        const char* outputname;  // the value the row has afterwards
    };
    const std::vector<Case> cases = {
        {"length Tab missing", "outputname\t1\t12", "$F"},
        {"negative length", "outputname\t1\t-5\tabc", ""},
        {"length past the end", "outputname\t1\t999999999999\tabc", "abc"},
        {"length not a number", "outputname\t1\tx\tabc", ""},
        {"fractional length", "outputname\t1\t2.9\tabc", "ab"},
        {"stray line ends", "\r\noutputname\r\t1\t2\tab", "$F"},
        {"a line end before the length", "outputname\t1\t\r3\tabcd", ""},
        {"blanks before the length", "outputname\t1\t 3\tabcd", "abc"},
        {"nothing after the state", "outputname\t0\t", "$F"},
    };
    for (const Case& c : cases) {
        auto fresh = test::OpenPanel();
        fresh->list->Deserialize(c.text);
        EXPECT_EQ(fresh->list->GetProperty("outputname"), c.outputname) << c.name;
    }

    // A huge value of multi-byte characters reads back whole, and a text of nothing but Tabs or
    // of one endless key ends.
    std::string huge;
    // 200000 repeats of three characters, 600000 characters in all.
    for (int i = 0; i < 200000; ++i) huge += "é\t\r";
    list.SetProperty("transdur", huge);
    const fw::String text = list.Serialize();
    auto other = test::OpenPanel();
    other->list->Deserialize(text);
    EXPECT_EQ(other->list->GetProperty("transdur"), huge);
    // A megabyte of Tabs and a megabyte of one key are both read to their end and leave transdur
    // as it was.
    other->list->Deserialize(std::string(1 << 20, '\t'));
    other->list->Deserialize(std::string(1 << 20, 'k'));
    EXPECT_EQ(other->list->GetProperty("transdur"), huge);
}

// Both "k" records are looked up by key and so both reach row 0, which ends with "b" while row 1
// keeps "2". Each record's own length still carries the reading to the "z" record.
TEST_F(PropertyListTextTest, ASecondRowOfAKeyDoesNotPutTheReadingOutOfStep) {
    auto twice = test::OpenPanel([](PropertyListBox& l) {
        l.AddProperty("k", "First:", PropertyListBox::TypeEditableText, "1", true);
        l.AddProperty("k", "Second:", PropertyListBox::TypeEditableText, "2", true);
        l.AddProperty("z", "Z:", PropertyListBox::TypeEditableText, "z", true);
    });
    PropertyListBox& l = *twice->list;
    EXPECT_EQ(l.Serialize(), "k\t1\t1\t1k\t1\t1\t2z\t1\t1\tz");
    l.Deserialize("k\t1\t1\tak\t1\t1\tbz\t1\t1\tc");
    EXPECT_EQ(l.Cell(0, 2), "b") << "both records reach the first row of the key";
    EXPECT_EQ(l.Cell(1, 2), "2");
    EXPECT_EQ(l.GetProperty("z"), "c") << "the record after them is read as written";
    EXPECT_EQ(twice->changes, (Changes{{"k", "a"}, {"k", "b"}, {"z", "c"}}));
}

// Every text here returns 0 and leaves the list as it was, including blank lines, unknown words
// and a megabyte of CR or blanks.
TEST_F(PropertyListTextTest, CommandsReturnZeroAndLeaveTheListAlone) {
    const fw::String before = list.Serialize();
    for (const char* text : {"", "\rGROUP a,b", "GROUP Input,io\rPROPERTY outputname\r  menu pagerot 0;90\r\rGROUP x",
                             "   \r\t\r", "UNKNOWN"}) {
        EXPECT_EQ(list.ApplyCommands(text), 0) << text;
    }
    EXPECT_EQ(list.ApplyCommands(std::string(1 << 20, '\r')), 0);
    EXPECT_EQ(list.ApplyCommands(std::string(1 << 20, ' ')), 0);
    EXPECT_EQ(list.Serialize(), before);
    EXPECT_TRUE(panel->changes.empty());
}

}  // namespace
}  // namespace quillark
