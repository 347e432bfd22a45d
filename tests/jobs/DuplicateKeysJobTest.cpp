// Whole jobs on documents that give a key twice: in the page tree, the catalog, the trailer, the
// information dictionary, the viewer preferences and a page's boxes. The job reads the last entry,
// as qpdf, pdfinfo and mutool do, and what it sets it writes once; outputs are checked with them.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

class DuplicateKeysJobTest : public JobTest {
protected:
    // Two pages, objects 3 and 4, and whatever else the case adds:
    //   1 0 obj << /Type /Catalog {catalog}>>
    //   2 0 obj << /Type /Pages {tree}>>
    //   3, 4    << /Type /Page /Parent 2 0 R {page}>>
    // then objects 5, 6, ... as `more` gives them, and a trailer with `trailer`.
    struct Parts {
        std::string catalog = "/Pages 2 0 R ";
        std::string tree = "/Kids [3 0 R 4 0 R] /Count 2 ";
        std::string page = "/MediaBox [0 0 612 792] ";
        std::vector<std::string> more;
        std::string trailer = "/Root 1 0 R";
    };
    static std::string TwoPages(const Parts& parts) {
        std::vector<std::pair<int, std::string>> more;
        for (std::size_t k = 0; k < parts.more.size(); ++k) more.emplace_back(5 + static_cast<int>(k), parts.more[k]);
        return TestPdf::TwoPages("/Type /Catalog " + parts.catalog, "/Type /Pages " + parts.tree,
                                 "/Type /Page /Parent 2 0 R " + parts.page, more, parts.trailer);
    }


    // Runs the job on the input and expects it done, its output accepted by qpdf.
    std::string RunDone(const std::string& input) {
        RunJob(WriteInput("a.pdf", input));
        EXPECT_EQ(Log(), "");
        EXPECT_EQ(Listing("in"), "a.pdf.done");
        const std::string out = OutPath("a.pdf");
        if (Listing("out") == "a.pdf") ExpectQpdfAccepts(out);
        return out;
    }

    // qpdf accepts the file; it warns of the keys given twice that the job did not touch, as it
    // does of the input's.
    static void ExpectQpdfAccepts(const std::string& path) {
        const CommandResult check = RunCommand("qpdf --check " + Quoted(path));
        if (check.status == 0) return;
        EXPECT_EQ(check.status, 3) << check.out;
        const std::regex warning("WARNING: [^\n]*");
        for (auto it = std::sregex_iterator(check.out.begin(), check.out.end(), warning); it != std::sregex_iterator(); ++it)
            EXPECT_NE(it->str().find("dictionary has duplicated key"), std::string::npos) << check.out;
    }

    // Object n's own bytes in the written file, as they stand (outside readers merge a key given
    // twice when they show it).
    std::string WrittenObject(int n) const {
        const std::string bytes = ReadOut("a.pdf");
        const std::regex object("(^|[^0-9])" + std::to_string(n) + " 0 obj([\\s\\S]*?)endobj");
        std::string found;
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), object); it != std::sregex_iterator(); ++it)
            found = (*it)[2];
        return found;
    }

    static int Occurrences(const std::string& text, const std::string& word) {
        int count = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
        return count;
    }

    static std::string Squeezed(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), ""); }
};

// The pages the job edits, and the pages its open action and bookmarks name, are those every
// reader lists: the catalog's last /Pages, the tree's last /Kids and /Count.
TEST_F(DuplicateKeysJobTest, ThePagesEditedAreThoseOfTheLastEntries) {
    const auto with = [](const std::function<void(Parts&)>& change) {
        Parts parts;
        change(parts);
        return TwoPages(parts);
    };
    const struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"kids and count given twice",
         with([](Parts& p) { p.tree = "/Kids [3 0 R] /Count 1 /Kids [3 0 R 4 0 R] /Count 2 "; })},
        {"two trees in the catalog, the first empty", with([](Parts& p) {
             p.catalog = "/Pages 5 0 R /Pages 2 0 R ";
             p.more = {"<< /Type /Pages /Kids [] /Count 0 >>"};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        window->Set("pagerot", "90");
        window->Set("openact", "1");
        window->Set("oapage", "2");
        window->Set("oadest", "Fit");
        window->AddBookmark(1, true, "Second", "2", "");
        const std::string out = RunDone(c.input);
        for (int page : {3, 4}) {
            const std::string shown = QpdfShowObject(out, page);
            EXPECT_NE(shown.find("/Rotate 90"), std::string::npos) << page << ": " << shown;
        }
        EXPECT_NE(QpdfShowObject(out, 1).find("/OpenAction [ 4 0 R /Fit ]"), std::string::npos) << QpdfShowObject(out, 1);
        EXPECT_NE(Squeezed(QpdfJson(out, "outlines")).find("\"destpageposfrom1\":2"), std::string::npos)
            << QpdfJson(out, "outlines");
        EXPECT_EQ(Occurrences(WrittenObject(1), "/OpenAction"), 1) << WrittenObject(1);
    }
}

// The information dictionary is the trailer's last /Info: its entries are kept beside those the
// job sets, and a key it holds twice is written once.
TEST_F(DuplicateKeysJobTest, TheInformationIsTheLastInfo) {
    const struct Case {
        const char* name;
        std::string trailer;
        std::vector<std::string> more;
    } cases[] = {
        {"two references", "/Root 1 0 R /Info 5 0 R /Info 6 0 R",
         {"<< /Title (Old) /Author (Lost) >>", "<< /Title (Old) /Title (Older) /Keywords (kept) >>"}},
        {"a reference, then a dictionary in place", "/Root 1 0 R /Info 5 0 R /Info << /Title (Old) /Keywords (kept) >>",
         {"<< /Title (Old) /Author (Lost) >>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        window->SetInfo(0, "New");  // Title
        Parts parts;
        parts.trailer = c.trailer;
        parts.more = c.more;
        const std::string out = RunDone(TwoPages(parts));
        const std::string info = Pdfinfo(out);
        EXPECT_TRUE(std::regex_search(info, std::regex("Title: +New\n"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Keywords: +kept\n"))) << info;
        EXPECT_EQ(info.find("Lost"), std::string::npos) << info;
        EXPECT_EQ(RunCommand("mutool show " + Quoted(out) + " trailer/Info/Keywords").out, "(kept)\n");
        const std::string bytes = ReadOut("a.pdf");
        const std::string trailer = bytes.substr(bytes.rfind("trailer"));
        EXPECT_EQ(Occurrences(trailer, "/Info"), 1) << trailer;
        std::smatch reference;
        const std::string written = std::regex_search(trailer, reference, std::regex("/Info\\s+([0-9]+) 0 R"))
                                        ? WrittenObject(std::stoi(reference[1]))
                                        : trailer;
        EXPECT_EQ(Occurrences(written, "/Title"), 1) << written;
    }
}

// The viewer preferences merged with the job's flags are the catalog's last ones, and the catalog
// then names them once.
TEST_F(DuplicateKeysJobTest, TheViewerPreferencesMergedAreTheLast) {
    const struct Case {
        const char* name;
        std::string catalog;
        std::vector<std::string> more;
        int holder;  // the object that holds the merged preferences
    } cases[] = {
        {"two in place",
         "/Pages 2 0 R /ViewerPreferences << /HideMenubar true >> /ViewerPreferences << /PrintScaling /None >> ", {},
         1},
        {"two in objects of their own", "/Pages 2 0 R /ViewerPreferences 5 0 R /ViewerPreferences 6 0 R ",
         {"<< /HideMenubar true >>", "<< /PrintScaling /None >>"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        window->Set("fitwin", "1");
        Parts parts;
        parts.catalog = c.catalog;
        parts.more = c.more;
        const std::string out = RunDone(TwoPages(parts));
        const std::string prefs = RunCommand("mutool show " + Quoted(out) + " trailer/Root/ViewerPreferences").out;
        EXPECT_NE(prefs.find("/PrintScaling /None"), std::string::npos) << prefs;
        EXPECT_NE(prefs.find("/FitWindow true"), std::string::npos) << prefs;
        EXPECT_EQ(prefs.find("/HideMenubar"), std::string::npos) << prefs;
        EXPECT_NE(QpdfShowObject(out, c.holder).find("/PrintScaling /None"), std::string::npos);
        if (c.holder == 1) {
            EXPECT_EQ(Occurrences(WrittenObject(1), "/ViewerPreferences"), 1) << WrittenObject(1);
        }
    }
}

// A page's boxes, on the page or inherited, are its last entries: the $ codes read them, and a box
// the job sets is written once.
TEST_F(DuplicateKeysJobTest, ThePageBoxesAreTheLastEntries) {
    const std::string twice = "/MediaBox [0 0 10 10] /MediaBox [0 0 612 792] /CropBox [0 0 5 5] /CropBox [0 0 300 400] ";
    const struct Case {
        const char* name;
        std::string tree, page;
        std::function<void(JobWindow&)> settings;
        std::string title;          // the information's title, from the codes
        std::string shownBox;       // what qpdf shows of each page's crop box, when the job sets it
    } cases[] = {
        {"codes of boxes given twice on the page", "", twice,
         [](JobWindow& w) { w.SetInfo(0, "$vmboxr $vmboxt $vcboxr $vcboxt"); }, "612 792 300 400", ""},
        {"codes of a box given twice on the parent", "/MediaBox [0 0 10 10] /MediaBox [0 0 612 792] ", "",
         [](JobWindow& w) { w.SetInfo(0, "$vmboxr $vmboxt"); }, "612 792", ""},
        {"a crop box set from the media box", "", twice,
         [](JobWindow& w) { w.Set("cbox", "$vmboxl $vmboxb $vmboxr $vmboxt"); }, "", "/CropBox [ 0 0 612 792 ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindowRenamingInputs();
        c.settings(*window);
        Parts parts;
        parts.tree += c.tree;
        parts.page = c.page;
        const std::string out = RunDone(TwoPages(parts));
        if (!c.title.empty()) {
            const std::string info = Pdfinfo(out);
            EXPECT_TRUE(std::regex_search(info, std::regex("Title: +" + c.title + "\n"))) << info;
        }
        if (!c.shownBox.empty()) {
            for (int page : {3, 4}) {
                EXPECT_NE(QpdfShowObject(out, page).find(c.shownBox), std::string::npos) << QpdfShowObject(out, page);
                EXPECT_EQ(Occurrences(WrittenObject(page), "/CropBox"), 1) << WrittenObject(page);
            }
        }
    }
}

}  // namespace
}  // namespace quillark::test
