// What the trailer's /Info may name: a dictionary holding information entries is the document's
// information dictionary whatever other keys it holds (a /Type of its own, a /Subtype), and keeps
// its entries; an object the document uses as something else (the catalog, a node or page of the
// page tree, an annotation, a stream) is left as it was, and a new, empty dictionary is added.
// Each output is checked with qpdf and pdfinfo.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

const std::string kEntries = " /Title (Old) /Producer (Prod) /Creator (Gen) /Keywords (k)";
const std::string kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string kTree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const std::string kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";

// The objects from 1 on, in one section whose trailer names `info` as its /Info.
std::string Document(const std::vector<std::string>& objects, const std::string& info = "4 0 R") {
    TestPdf pdf;
    for (std::size_t i = 0; i < objects.size(); ++i) pdf.Object(static_cast<int>(i) + 1, objects[i]);
    pdf.Section("/Root 1 0 R /Info " + info);
    return pdf.Bytes();
}

// A one-page document whose object 4, the trailer's /Info, is `info`, with `extra` from 5 on.
std::string OnePage(const std::string& info, const std::vector<std::string>& extra = {}, const std::string& page = "") {
    std::vector<std::string> objects{kCatalog, kTree, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + page + " >>",
                                     info};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return Document(objects);
}

class InfoDictionaryShapesTest : public JobTest {
protected:
    // The information dictionary of the output as qpdf's JSON gives it, and its number.
    static std::string InfoJson(const std::string& path, int& number) {
        std::smatch match;
        const std::string trailer = QpdfJsonObject(path, "trailer");
        number = std::regex_search(trailer, match, std::regex("\"/Info\": \"([0-9]+) 0 R\"")) ? std::stoi(match[1]) : 0;
        return number > 0 ? QpdfJsonObject(path, std::to_string(number)) : std::string();
    }
    static std::string QpdfJsonObject(const std::string& path, const std::string& object) {
        return RunCommand("qpdf --json --json-key=qpdf --json-object=" + object + " " + Quoted(path)).out;
    }
};

TEST_F(InfoDictionaryShapesTest, ADictionaryHoldingInformationEntriesKeepsThemWhateverElseItHolds) {
    const std::string shared =
        "a.pdf: the trailer's /Info is used by other objects too; a new one with its entries was added.\n";
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> json;     // entries qpdf's JSON shows in the output's dictionary
        std::vector<std::string> pdfinfo;  // lines pdfinfo shows
        std::string log = "";
    } cases[] = {
        {"a subtype", OnePage("<< /Subtype /Memo" + kEntries + " >>"), {"\"/Subtype\": \"/Memo\""}, {}},
        {"a type given as a string", OnePage("<< /Type (Ledger)" + kEntries + " >>"), {"\"/Type\": \"u:Ledger\""}, {}},
        {"a type of another name", OnePage("<< /Type /Record" + kEntries + " >>"), {"\"/Type\": \"/Record\""}, {}},
        {"a type given as a number", OnePage("<< /Type 3" + kEntries + " >>"), {"\"/Type\": 3"}, {}},
        {"a type held in an object of its own that names /Info", OnePage("<< /Type 5 0 R" + kEntries + " >>", {"/Info"}),
         {"\"/Type\": \"5 0 R\""}, {}},
        {"one information entry of the nine beside a subtype", OnePage("<< /Subtype /Memo /Author (Ann) >>"),
         {"\"/Author\": \"u:Ann\""}, {"Author: +Ann"}},
        {"a subtype, and the page names it under a key of its own",
         OnePage("<< /Subtype /Memo" + kEntries + " >>", {}, " /Memo 4 0 R"), {"\"/Subtype\": \"/Memo\""}, {}, shared},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pdfinfo.empty()) {
            c.json.insert(c.json.end(), {"\"/Producer\": \"u:Prod\"", "\"/Creator\": \"u:Gen\"", "\"/Keywords\": \"u:k\""});
            c.pdfinfo = {"Producer: +Prod", "Creator: +Gen", "Keywords: +k"};
        }
        NewWindowIntoEmptyOutput();
        scratch.WriteFile("log.txt", "");
        window->SetInfo(0, "Fresh");
        RunJob(WriteInput("a.pdf", c.input));
        EXPECT_EQ(Log(), c.log);
        const std::string out = OutPath("a.pdf");
        ExpectQpdfCheckPasses(out);
        int number = 0;
        const std::string json = InfoJson(out, number);
        // Edited where it stands, unless other objects name it too.
        EXPECT_EQ(number, c.log.empty() ? 4 : 5);
        EXPECT_NE(json.find("\"/Title\": \"u:Fresh\""), std::string::npos) << json;
        for (const std::string& entry : c.json) EXPECT_NE(json.find(entry), std::string::npos) << entry << " in " << json;
        const std::string pdfinfo = Pdfinfo(out);
        EXPECT_TRUE(std::regex_search(pdfinfo, std::regex("Title: +Fresh\n"))) << pdfinfo;
        for (const std::string& line : c.pdfinfo)
            EXPECT_TRUE(std::regex_search(pdfinfo, std::regex(line + "\n"))) << line << " in " << pdfinfo;
    }
}

TEST_F(InfoDictionaryShapesTest, AnObjectTheDocumentUsesAsSomethingElseStartsANewEmptyDictionary) {
    const std::string line = "a.pdf: the trailer's /Info is not an information dictionary; a new one was added.\n";
    const std::string annotation = "<< /Subtype /Text /Rect [0 0 1 1]" + kEntries + " >>";
    const struct {
        const char* name;
        std::string input;
        int used;  // the object the trailer names, as it was
    } cases[] = {
        {"the catalog", Document({"<< /Type /Catalog /Pages 2 0 R" + kEntries + " >>", kTree, kPage}, "1 0 R"), 1},
        {"the page tree's root", Document({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1" + kEntries + " >>", kPage}, "2 0 R"),
         2},
        {"a node inside the page tree",
         Document({kCatalog, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>", "<< /Type /Page /Parent 4 0 R >>",
                   "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1" + kEntries + " >>"}),
         4},
        {"a page", Document({kCatalog, kTree, "<< /Type /Page /Parent 2 0 R" + kEntries + " >>"}, "3 0 R"), 3},
        {"an annotation that says so", OnePage("<< /Type /Annot /Subtype /Text /Rect [0 0 1 1]" + kEntries + " >>"), 4},
        {"an annotation that says so in an object of its own",
         OnePage("<< /Type 5 0 R /Subtype /Text /Rect [0 0 1 1]" + kEntries + " >>", {"/Annot"}), 4},
        {"an annotation a page lists", OnePage(annotation, {}, " /Annots [4 0 R]"), 4},
        {"an annotation a page lists in an array of its own", OnePage(annotation, {"[4 0 R]"}, " /Annots 5 0 R"), 4},
        {"a stream", OnePage("<< /Length 2 /Subtype /XML" + kEntries + " >>\nstream\nab\nendstream"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowIntoEmptyOutput();
        scratch.WriteFile("log.txt", "");
        window->SetInfo(0, "Fresh");
        RunJob(WriteInput("a.pdf", c.input));
        EXPECT_EQ(Log(), line);
        const std::string out = OutPath("a.pdf");
        ExpectQpdfCheckPasses(out);
        EXPECT_EQ(QpdfPageCount(out), 1);
        int number = 0;
        const std::string json = InfoJson(out, number);
        EXPECT_GT(number, c.used);
        EXPECT_NE(json.find("\"/Title\": \"u:Fresh\""), std::string::npos) << json;
        EXPECT_EQ(json.find("/Producer"), std::string::npos) << json;
        // The object used as something else keeps its own entries, and takes none of the workflow's.
        const std::string used = QpdfShowObject(out, c.used);
        EXPECT_NE(used.find("/Title (Old)"), std::string::npos) << used;
        EXPECT_EQ(used.find("Fresh"), std::string::npos) << used;
        const std::string pdfinfo = Pdfinfo(out);
        EXPECT_TRUE(std::regex_search(pdfinfo, std::regex("Title: +Fresh\n"))) << pdfinfo;
        EXPECT_EQ(pdfinfo.find("Producer:"), std::string::npos) << pdfinfo;
    }
}

}  // namespace
}  // namespace quillark::test
