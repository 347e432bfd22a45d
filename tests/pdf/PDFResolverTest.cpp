// Reading a document's values as every reader reads them (PDFResolver): references followed to
// the objects they name, chains of them, loops and chains too long refused with a reason, null
// and missing objects as null; the typed reads (names, numbers, rectangles with numbers by
// reference); and the page tree walk, which follows /Type, /Count and /Kids so and says why the
// pages it cannot list are left out.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/TestPdf.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFResolver.h"
#include "pdf/PDFValueReader.h"

namespace quillark {
namespace {

using test::TestPdf;
using Status = PDFResolver::Status;

// Objects 1 (catalog), 2 (a node listing page 3), 3 (the page), and the given ones.
std::unique_ptr<PDFEditor> Document(const std::vector<std::pair<int, std::string>>& objects) {
    // Every document built here starts from a catalog whose /Pages is object 2, a node listing
    // object 3 as its one page, so the resolver has a loadable file to read from.
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    int highest = 3;
    // The given objects are written after the three fixed ones, and `highest` tracks the largest
    // number among them.
    for (const auto& [n, body] : objects) {
        pdf.Object(n, body);
        highest = std::max(highest, n);
    }
    // /Size is set ten past the highest object written. With no extra objects it is 13, so a
    // reference such as 40 0 R names a number beyond /Size.
    pdf.Section("/Size " + std::to_string(highest + 10) + " /Root 1 0 R");
    // Callers check fileOK on the result before reading from it.
    return PDFEditor::FromBytes(pdf.Bytes());
}

// A chain of `length` references from object 10 on, to an array at its end.
std::vector<std::pair<int, std::string>> Chain(int length) {
    std::vector<std::pair<int, std::string>> objects;
    // Each object 10+i holds only a reference to the next one. Chain(3) gives 10 -> 11, 11 -> 12,
    // 12 -> 13, and 13 holds the array.
    for (int i = 0; i < length; ++i) objects.emplace_back(10 + i, std::to_string(11 + i) + " 0 R");
    objects.emplace_back(10 + length, "[1 2 3 4]");
    return objects;
}

// Turns a Status into its name so EXPECT_STREQ failures print a readable word. "?" covers a value
// that matches no enumerator.
const char* Name(Status status) {
    switch (status) {
    case Status::Absent: return "Absent";
    case Status::Null: return "Null";
    case Status::Found: return "Found";
    case Status::NeedsDocument: return "NeedsDocument";
    case Status::Broken: return "Broken";
    }
    return "?";
}

// Each case builds a document, reads one key from a dictionary written in place, and checks the
// status, the raw text and the object the value was found in.
TEST(PDFResolver, EntriesAreFollowedToTheValueEveryReaderSees) {
    const struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> objects;
        std::string dict;
        std::string key;
        Status status;
        std::string raw;  // or the problem, when Broken
        // The number of the object that finally held the value. It is 0 for a value written in the
        // dictionary itself and is checked only for Found.
        int object;
    } cases[] = {
        {"a name in place", {}, "<< /Type /Page >>", "/Type", Status::Found, "/Page", 0},
        {"a number in place", {}, "<< /Count 12 >>", "/Count", Status::Found, "12", 0},
        {"a real is no reference", {}, "<< /Count 12.0 0 R >>", "/Count", Status::Found, "12.0", 0},
        {"an array in place", {}, "<< /MediaBox [0 0 612 792] >>", "/MediaBox", Status::Found, "[0 0 612 792]", 0},
        {"absent", {}, "<< /Type /Page >>", "/Rotate", Status::Absent, "", 0},
        {"null is absent", {}, "<< /MediaBox null >>", "/MediaBox", Status::Absent, "", 0},
        {"an array by reference", {{10, "[0 0 612 792]"}}, "<< /MediaBox 10 0 R >>", "/MediaBox", Status::Found, "[0 0 612 792]", 10},
        {"a name by reference, comments between", {{10, "%c\n/Page"}}, "<< /Type 10 %c\r0 R >>", "/Type", Status::Found, "/Page", 10},
        {"a number by reference", {{10, "2"}}, "<< /Count 10 0 R >>", "/Count", Status::Found, "2", 10},
        {"a chain", Chain(3), "<< /MediaBox 10 0 R >>", "/MediaBox", Status::Found, "[1 2 3 4]", 13},
        {"the longest chain", Chain(PDFResolver::kMaxReferences - 1), "<< /MediaBox 10 0 R >>", "/MediaBox", Status::Found,
         "[1 2 3 4]", 10 + PDFResolver::kMaxReferences - 1},
        {"a chain too long", Chain(PDFResolver::kMaxReferences), "<< /MediaBox 10 0 R >>", "/MediaBox", Status::Broken,
         "10 0 R leads through more than 32 references in a row", 0},
        {"a reference to no object is null, so absent", {}, "<< /MediaBox 40 0 R >>", "/MediaBox", Status::Absent, "", 0},
        {"a reference to a null object", {{10, "null"}}, "<< /MediaBox 10 0 R >>", "/MediaBox", Status::Absent, "", 0},
        {"a reference to an empty object", {{10, ""}}, "<< /MediaBox 10 0 R >>", "/MediaBox", Status::Absent, "", 0},
        {"a loop", {{10, "11 0 R"}, {11, "10 0 R"}}, "<< /MediaBox 10 0 R >>", "/MediaBox", Status::Broken,
         "10 0 R leads round a loop of references (10 0 R -> 11 0 R -> 10 0 R)", 0},
        {"an object that names itself", {{10, "10 0 R"}}, "<< /MediaBox 10 0 R >>", "/MediaBox", Status::Broken,
         "10 0 R leads round a loop of references (10 0 R -> 10 0 R)", 0},
    };
    // Counting references for Chain(n): the dictionary's own 10 0 R plus n linking objects make
    // n+1 references in a row. Chain(kMaxReferences - 1) therefore follows exactly kMaxReferences
    // and is Found, while Chain(kMaxReferences) follows one more and is Broken.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Document(c.objects);
        // An ASSERT inside the loop ends the whole test at the first document that fails to load,
        // because no case could be read without it.
        ASSERT_TRUE(doc->fileOK);
        PDFResolver values(doc.get());
        fw::String held;
        const PDFResolver::Value value = values.Get(c.dict, c.key, held);
        EXPECT_STREQ(Name(value.status), Name(c.status));
        // A Broken value carries its reason in the resolver's Problem(), not in value.raw, so the
        // case's raw field holds the expected problem text instead.
        if (c.status == Status::Broken) {
            EXPECT_EQ(values.Problem(), c.raw);
        } else {
            EXPECT_EQ(value.raw, c.raw);
            // Absent cases leave `object` at 0, but it is compared only for Found values.
            if (c.status == Status::Found) {
                EXPECT_EQ(value.object, c.object);
            }
        }
    }
}

TEST(PDFResolver, ValuesInPlaceNeedNoDocumentAndReferencesAreLeftToOneThatHasIt) {
    // A resolver with no document still reads values written in place. For a reference it stops
    // with NeedsDocument and the referenced number, and fetches nothing.
    PDFResolver alone;
    fw::String held;
    const std::string page = "<< /Type /Page /MediaBox [0 0 612 792] /CropBox 7 0 R /Rotate 90 >>";
    EXPECT_EQ(alone.Get(page, "/Type", held).raw, "/Page");
    EXPECT_EQ(alone.Get(page, "/MediaBox", held).raw, "[0 0 612 792]");
    const PDFResolver::Value crop = alone.Get(page, "/CropBox", held);
    EXPECT_STREQ(Name(crop.status), "NeedsDocument");
    EXPECT_EQ(crop.object, 7);
    // Where the value as written lies: the reference's three tokens.
    EXPECT_EQ(page.substr(crop.start, crop.next - crop.start), "7 0 R");
    // EntryText takes the position AfterKey returns. For a key the dictionary lacks, such as
    // /ArtBox, the text is empty.
    EXPECT_EQ(PDFResolver::EntryText(page, PDFValueReader::AfterKey(page, "/CropBox")), "7 0 R");
    EXPECT_EQ(PDFResolver::EntryText(page, PDFValueReader::AfterKey(page, "/Rotate")), "90");
    EXPECT_EQ(PDFResolver::EntryText(page, PDFValueReader::AfterKey(page, "/ArtBox")), "");
    std::array<fw::String, 4> sides;
    // A rectangle with one side given by reference is NeedsDocument when there is no document to
    // follow it in. A rectangle written fully in place is Found without one.
    EXPECT_STREQ(Name(alone.Rectangle(alone.ValueAt("[0 0 5 0 R 792]", 0, held), sides)), "NeedsDocument");
    EXPECT_STREQ(Name(alone.Rectangle(alone.ValueAt("[0 0 612 792]", 0, held), sides)), "Found");
    // The sides come back as the four number tokens, as text.
    EXPECT_EQ(sides, (std::array<fw::String, 4>{"0", "0", "612", "792"}));
}

// Whichever entry of a key given twice the dictionary readers take, the resolver takes it too.
TEST(PDFResolver, AKeyGivenTwiceReadsAsTheDictionaryReadersReadIt) {
    PDFResolver alone;
    fw::String held;
    // The expected value comes from GetDictValue rather than a literal. Whichever occurrence of a
    // doubled key that reader picks, the resolver must pick the same one.
    for (const std::string dict : {"<< /Count 1 /Count 2 >>", "<< /Kids [3 0 R] /Count 1 /Kids [3 0 R 4 0 R] /Count 2 >>"}) {
        SCOPED_TRACE(dict);
        EXPECT_EQ(alone.Get(dict, "/Count", held).raw, PDFValueReader::GetDictValue(dict, "/Count"));
    }
}

// Rectangle follows the value to an array and then follows each of its first four items to a
// number. It reports the first item that is not a number, or the whole value when it is no array
// or has fewer than four items.
TEST(PDFResolver, RectanglesAreFourNumbersEachFollowed) {
    const struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> objects;
        std::string value;
        Status status;
        std::string result;  // the sides, or the problem when Broken
    } cases[] = {
        {"in place, as written", {}, "[ 0.0 -0.5 595.276 841.89 ]", Status::Found, "0.0 -0.5 595.276 841.89"},
        {"more than four: the first four", {}, "[0 0 612 792 5]", Status::Found, "0 0 612 792"},
        {"by reference", {{10, "[0 0 612 792]"}}, "10 0 R", Status::Found, "0 0 612 792"},
        {"a number by reference", {{10, "612"}}, "[0 0 10 0 R 792]", Status::Found, "0 0 612 792"},
        {"the last number by reference", {{10, "792"}}, "[0 0 612 10 0 R]", Status::Found, "0 0 612 792"},
        {"every number by reference, no blanks",
         {{10, "1"}, {11, "2"}, {12, "3"}, {13, "4"}},
         "[10 0 R 11 0 R 12 0 R 13 0 R]", Status::Found, "1 2 3 4"},
        {"numbers by reference in an array by reference, through a chain",
         {{10, "11 0 R"}, {11, "[0 0 12 0 R 13 0 R]"}, {12, "13 0 R"}, {13, "792"}},
         "10 0 R", Status::Found, "0 0 792 792"},
        {"a reference's digits are no numbers of the box", {{46, "/Big"}}, "[0 0 46 0 R 500]", Status::Broken,
         "the third number of [0 0 46 0 R 500] is 46 0 R, which names object 46 holding /Big, not a number"},
        {"a number by reference to no object", {}, "[0 0 46 0 R 500]", Status::Broken,
         "the third number of [0 0 46 0 R 500] is 46 0 R, which names no object, not a number"},
        {"three numbers", {}, "[0 0 612]", Status::Broken, "[0 0 612] has 3 items, not four numbers"},
        {"a string in it", {}, "[0 0 (612) 792]", Status::Broken, "the third number of [0 0 (612) 792] is (612), not a number"},
        {"null in it", {}, "[0 null 612 792]", Status::Broken, "the second number of [0 null 612 792] is null, not a number"},
        {"no array", {{10, "(box)"}}, "10 0 R", Status::Broken, "object 10 holds (box), not an array"},
        {"a loop inside", {{10, "11 0 R"}, {11, "10 0 R"}}, "[0 0 10 0 R 792]", Status::Broken,
         "the third number of [0 0 10 0 R 792]: 10 0 R leads round a loop of references (10 0 R -> 11 0 R -> 10 0 R)"},
        {"null", {}, "null", Status::Absent, ""},
        {"a reference to no object", {}, "40 0 R", Status::Absent, ""},
    };
    // Worked case "through a chain": 10 0 R leads to 11, which holds [0 0 12 0 R 13 0 R]. The
    // third side follows 12 -> 13 -> 792 and the fourth follows 13 -> 792, giving "0 0 792 792".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Document(c.objects);
        ASSERT_TRUE(doc->fileOK);
        PDFResolver values(doc.get());
        fw::String held;
        std::array<fw::String, 4> sides;
        // ValueAt reads the value starting at offset 0 of the case's text, and Rectangle then
        // resolves it against the document.
        const Status status = values.Rectangle(values.ValueAt(c.value, 0, held), sides);
        EXPECT_STREQ(Name(status), Name(c.status));
        // Absent cases, such as null or a reference to no object, expect neither sides nor a
        // problem, so nothing more is compared.
        if (status == Status::Found) {
            EXPECT_EQ(sides[0] + " " + sides[1] + " " + sides[2] + " " + sides[3], c.result);
        } else if (status == Status::Broken) {
            EXPECT_EQ(values.Problem(), c.result);
        }
    }
}

// Objects 10 to 13 hold a name, a string, a number and an array. Each typed read accepts only its
// own kind and names the object and its content when it refuses.
TEST(PDFResolver, NamesAndNumbersAreWhatTheyMustBe) {
    auto doc = Document({{10, "/Pages"}, {11, "(Pages)"}, {12, "7"}, {13, "[1]"}});
    PDFResolver values(doc.get());
    fw::String held;
    EXPECT_STREQ(Name(values.Name(values.ValueAt("10 0 R", 0, held))), "Found");
    EXPECT_EQ(values.ValueAt("10 0 R", 0, held).raw, "/Pages");
    EXPECT_STREQ(Name(values.Name(values.ValueAt("11 0 R", 0, held))), "Broken");
    EXPECT_EQ(values.Problem(), "object 11 holds (Pages), not a name");
    std::int64_t number = 0;
    EXPECT_STREQ(Name(values.Integer(values.ValueAt("12 0 R", 0, held), number)), "Found");
    EXPECT_EQ(number, 7);
    EXPECT_STREQ(Name(values.Integer(values.ValueAt("13 0 R", 0, held), number)), "Broken");
    EXPECT_EQ(values.Problem(), "object 13 holds [1], not a number");
    // An empty text gives an Absent value, and Integer passes Absent through rather than calling
    // it Broken.
    EXPECT_STREQ(Name(values.Integer(values.ValueAt("", 0, held), number)), "Absent");
    // IsNumber accepts an optional sign and a dot at either end of the digits. It refuses an
    // exponent, a hex prefix, a lone sign or dot, a doubled sign and a second dot.
    for (const char* yes : {"0", "-3", "+4.", ".5", "-.25", "612"}) EXPECT_TRUE(PDFResolver::IsNumber(yes)) << yes;
    for (const char* no : {"", "-", ".", "1.2.3", "1e5", "--1", "R", "0x10"}) EXPECT_FALSE(PDFResolver::IsNumber(no)) << no;
    // The value object 10 holds, and a number with no object.
    EXPECT_EQ(values.ObjectValue(10, held).raw, "/Pages");
    // Object 40 lies past this document's /Size of 23, and ObjectValue reports it as Null. Get, by
    // contrast, turns a reference to such an object into Absent.
    EXPECT_STREQ(Name(values.ObjectValue(40, held).status), "Null");
}

// /Type, /Count and /Kids given by reference are followed by the page tree walk; the pages it
// cannot list are said why.
TEST(PageTree, ValuesByReferenceAreFollowedAndWhatIsLeftOutIsSaid) {
    // A case gives the expected page list and the walk's reason for what it left out. Wherever no
    // page can be listed, the expected list is {0} rather than empty.
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> objects;  // 2 is the root node
        std::vector<int> pages;
        std::string problem;
    };
    const Case cases[] = {
        {"types by reference",
         {{2, "<< /Type 10 0 R /Kids [3 0 R 4 0 R] /Count 2 >>"}, {3, "<< /Type 11 0 R >>"}, {4, "<< /Type 11 0 R >>"},
          {10, "/Pages"}, {11, "12 0 R"}, {12, "/Page"}},
         {3, 4}, ""},
        {"count and kids by reference",
         {{2, "<< /Type /Pages /Kids 10 0 R /Count 11 0 R >>"}, {3, "<< /Type /Page >>"}, {4, "<< /Type /Page >>"},
          {10, "12 0 R"}, {11, "2"}, {12, "[3 0 R 4 0 R]"}},
         {3, 4}, ""},
        {"a loop",
         {{2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>"}, {5, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}},
         {0}, "object 2, a kid of object 5, is that node itself or a node above it (a loop)"},
        {"a kid that is not a reference",
         {{2, "<< /Type /Pages /Kids [<< /Type /Page >>] /Count 1 >>"}},
         {0}, "a kid of object 2 is not a reference: << /Type /Page >>"},
        {"a node without /Type",
         {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}, {3, "<< /Parent 2 0 R >>"}},
         {0}, "object 3, a kid of object 2, has no /Type"},
        {"a root without /Type", {{2, "<< /Kids [3 0 R] /Count 1 >>"}}, {0},
         "the catalog's /Pages, object 2, has no /Type"},
        {"a kid of another type",
         {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}, {3, "<< /Type /Font >>"}},
         {0}, "object 3, a kid of object 2, has /Type /Font, neither /Page nor /Pages"},
        {"a type that cannot be read",
         {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}, {3, "<< /Type 10 0 R >>"}, {10, "10 0 R"}},
         {0}, "object 3, a kid of object 2, has a /Type that cannot be read: 10 0 R leads round a loop of references (10 0 R -> 10 0 R)"},
        {"a kid that is missing", {{2, "<< /Type /Pages /Kids [9 0 R] /Count 1 >>"}}, {0},
         "object 9, a kid of object 2, does not exist"},
        {"a kid whose object is free", {{2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>"}, {6, "<< /Type /Page >>"}}, {0},
         "object 5, a kid of object 2, is missing or cannot be read"},
        {"no kids", {{2, "<< /Type /Pages /Count 1 >>"}}, {0}, "object 2 has no /Kids array"},
        {"kids by reference to no array", {{2, "<< /Type /Pages /Kids 10 0 R /Count 1 >>"}, {10, "3"}}, {0},
         "object 2's /Kids cannot be read: object 10 holds 3, not an array"},
        {"one page of two left out", {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"}, {3, "<< /Type /Page >>"},
          {4, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}},
         {3}, "object 2, a kid of object 4, is that node itself or a node above it (a loop)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the catalog is fixed here. Objects 2 and 3 exist only when a case writes them, so
        // "a kid that is missing" really has no object 9.
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        for (const auto& [n, body] : c.objects) pdf.Object(n, body);
        // A fixed /Size of 20 lies above every object number the cases use.
        pdf.Section("/Size 20 /Root 1 0 R");
        auto doc = PDFEditor::FromBytes(pdf.Bytes());
        ASSERT_TRUE(doc->fileOK);
        // The list is compared whole, so "one page of two left out" shows page 3 kept while the
        // loop through object 4 is reported.
        EXPECT_EQ(doc->pagelist, c.pages);
        EXPECT_EQ(doc->pageTreeProblem, c.problem);
    }
}

// The same reasons when the kids are measured together on the worker pool (a node of many kids).
TEST(PageTree, ManyKidsMeasuredTogetherAreTakenAndTold) {
    constexpr int kKids = 3000;
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // The kids are objects 10 to 3009, listed in order.
    for (int k = 0; k < kKids; ++k) kids += std::to_string(10 + k) + " 0 R ";
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kKids) + " >>");
    // Object 3 holds only the name /Page. It is the target of every by-reference /Type here and is
    // not itself listed as a kid.
    pdf.Object(3, "/Page");
    for (int k = 0; k < kKids; ++k) {
        // Every tenth page names its type by reference; the last kid has none.
        const std::string type = k == kKids - 1 ? "" : k % 10 == 0 ? "/Type 3 0 R " : "/Type /Page ";
        pdf.Object(10 + k, "<< " + type + "/Parent 2 0 R >>");
    }
    // /Size is one past the highest object, 3009.
    pdf.Section("/Size " + std::to_string(10 + kKids) + " /Root 1 0 R");
    auto doc = PDFEditor::FromBytes(pdf.Bytes());
    ASSERT_TRUE(doc->fileOK);
    // All but the last kid are pages, so the walk lists 2999 of them.
    ASSERT_EQ(doc->GetPageCount(), kKids - 1);
    // Pages must come out in the order /Kids lists them, pagelist[k] being 10+k, however the kids
    // were measured.
    for (int k = 0; k < kKids - 1; ++k) ASSERT_EQ(doc->pagelist[static_cast<std::size_t>(k)], 10 + k);
    // Only the kid lacking /Type, object 3009, is named in the reason.
    EXPECT_EQ(doc->pageTreeProblem, "object " + std::to_string(10 + kKids - 1) + ", a kid of object 2, has no /Type");
}

}  // namespace
}  // namespace quillark
