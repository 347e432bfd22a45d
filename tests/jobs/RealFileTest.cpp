// Whole jobs on real files, checked with tools nobody here wrote: qpdf --check and --json, and
// pdfinfo; and the whole job over outside PDFs (many broken on purpose) and PDFs made by
// ghostscript and qpdf in every form they write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>
#include <cstdlib>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

namespace fs = std::filesystem;

// Runs whole jobs on real PDF files and judges them with outside tools: qpdf's check, page count,
// page listing and JSON, and pdfinfo. RunOverCorpus checks every input with qpdf first, then runs
// the full workflow on each file in turn from a fresh in/ folder. It sorts each result into
// written, refused or failed later, moving written outputs aside. Finally it checks those outputs
// in parallel against their inputs' results. The corpus tests build files with ghostscript and
// qpdf, or read a shared folder, and pass the sorted list to RunOverCorpus; one test checks a
// hand-built document field by field.
class RealFileTest : public JobTest {
protected:
    // The page objects' numbers, as qpdf lists them.
    static std::vector<int> PageObjects(const std::string& path) {
        std::vector<int> numbers;
        const std::string pages = RunCommand("qpdf --show-pages " + Quoted(path)).out;
        // Captures the object number from each "page N: M 0 R" line, so the list follows qpdf's
        // page order.
        const std::regex line("page \\d+: (\\d+) 0 R");
        for (auto it = std::sregex_iterator(pages.begin(), pages.end(), line); it != std::sregex_iterator(); ++it)
            numbers.push_back(std::stoi((*it)[1]));
        return numbers;
    }
    // Runs `body` on every index in parallel threads (the outside tools are the slow part).
    static void Parallel(std::size_t count, const std::function<void(std::size_t)>& body) {
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> threads;
        // At least two threads, even when hardware_concurrency reports 0 or 1.
        for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
            threads.emplace_back([&] {
                // Each thread claims indexes through the shared atomic post-increment, so every
                // index below count runs exactly once; body must only touch state of its own
                // index.
                for (std::size_t i = next++; i < count; i = next++) body(i);
            });
        for (auto& thread : threads) thread.join();
    }
    struct Checked {
        int status = -1;  // qpdf --check: 0 clean, 3 warnings, 2 errors
        int pages = -1;
    };
    static Checked Check(const std::string& path) {
        Checked checked;
        // Only the exit status is kept; the report on stdout is discarded, and the command is cut
        // off after 60 seconds.
        checked.status = RunCommand("timeout 60 qpdf --check " + Quoted(path) + " >/dev/null").status;
        const CommandResult pages = RunCommand("timeout 60 qpdf --show-npages " + Quoted(path) + " 2>/dev/null");
        // The page count is read only when qpdf succeeded or merely warned; output stoi cannot
        // parse leaves pages at -1.
        if (pages.status == 0 || pages.status == 3) {
            try {
                checked.pages = std::stoi(pages.out);
            } catch (const std::exception&) {
            }
        }
        return checked;
    }
    // An input counts as accepted only when qpdf passes it, with or without warnings, and its page
    // count could be read.
    static bool Accepted(const Checked& c) { return (c.status == 0 || c.status == 3) && c.pages >= 0; }

    // Runs the full workflow on each file (a copy in in/), then judges every result.
    void RunOverCorpus(const std::vector<fs::path>& files) {
        ASSERT_FALSE(files.empty());
        UseOutputFolder();
        ApplyFullWorkflow(*window);
        std::vector<Checked> before(files.size());
        // All inputs are checked up front, each thread writing only its own slot of before.
        Parallel(files.size(), [&](std::size_t i) { before[i] = Check(files[i].string()); });
        int written = 0, refused = 0, failedLater = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string name = files[i].filename().string();
            SCOPED_TRACE(name);
            // in/ is rebuilt for every file so the listings below show this file alone, and the
            // log is emptied so Log() holds only this job's lines.
            fs::remove_all(scratch.PathOf("in"));
            fs::create_directories(scratch.PathOf("in"));
            fs::copy_file(files[i], InPath(name));
            scratch.WriteFile("log.txt", "");
            RunJob(InPath(name));
            // Three outcomes: an output in out/; the input renamed with ".err", meaning the job
            // refused it; or the input left as it was, meaning the job failed after opening it.
            const bool wrote = fs::exists(OutPath(name));
            const std::string log = Log();
            if (wrote) {
                ++written;
                EXPECT_EQ(Listing("in"), name);
                EXPECT_EQ(Listing("out"), name);
                // Only skipped strings of encrypted documents, the second page-label range of a
                // one-page document, and, in a document without pages, the settings and the
                // page-label ranges that name a page, may be logged (a job that changes pages it
                // cannot find fails). A media box given by reference is read through it.
                const bool withoutPages = log.find("the page and presentation settings were not applied") != std::string::npos;
                for (const auto& line : LogLines())
                    EXPECT_TRUE(line.find("file encrypted") != std::string::npos ||
                                (before[i].pages <= 1 && line.find("page label index \"1\" is past the last page") != std::string::npos) ||
                                (withoutPages && (line.find("the page and presentation settings were not applied") != std::string::npos ||
                                                  line.find("is past the last page") != std::string::npos ||
                                                  line.find("page specified in OpenAction out of range") != std::string::npos ||
                                                  line.find("is not in this document") != std::string::npos)))
                        << line;
                // Moving the output out of out/ keeps the empty-folder check below true. It also
                // lets the later pass find the output by the file's index.
                fs::rename(OutPath(name), scratch.PathOf("checked-" + std::to_string(i) + ".pdf"));
            } else if (Listing("in") == name + ".err") {
                ++refused;
                // Last: a table found damaged only while writing, or an output that does not read
                // back whole, is refused after the steps' lines.
                const std::vector<std::string> lines = LogLines();
                ASSERT_FALSE(lines.empty());
                EXPECT_TRUE(lines.back().rfind(name + ": could not open because of a file error. The file may be locked or not a proper PDF file. Reason: ", 0) == 0 ||
                            lines.back().rfind(name + ": the output was not written: ", 0) == 0)
                    << log;
            } else {
                ++failedLater;
                EXPECT_EQ(Listing("in"), name);
                EXPECT_FALSE(log.empty()) << "a job that wrote nothing says why";
                if (std::getenv("QUILLARK_SHOW_FAILED_JOBS")) std::cout << log;
            }
            // Whatever the outcome, each job must leave out/ empty, the window idle and the thread
            // lock's count back at 1.
            EXPECT_EQ(Listing("out"), "");
            EXPECT_FALSE(window->processingJob);
            EXPECT_EQ(window->threadlock->Count(), 1);
        }
        std::vector<std::string> failures(files.size());
        Parallel(files.size(), [&](std::size_t i) {
            const std::string out = scratch.PathOf("checked-" + std::to_string(i) + ".pdf");
            if (!fs::exists(out)) return;
            const Checked after = Check(out);
            // An accepted input must give an output that qpdf passes, with the same page count
            // (input status 3 with 5 pages, output status 0 with 5 pages, passes). An input qpdf
            // rejects only fails when its output has errors (status 2) and the input did not.
            if (Accepted(before[i]) && (after.status != 0 && after.status != 3))
                failures[i] = "qpdf --check fails on the output of an input it accepts";
            else if (Accepted(before[i]) && after.pages != before[i].pages)
                failures[i] = "the output has " + std::to_string(after.pages) + " pages, the input " +
                              std::to_string(before[i].pages);
            else if (!Accepted(before[i]) && after.status == 2 && before[i].status != 2)
                failures[i] = "the output is worse than its input";
        });
        // Failures are gathered per index and reported here, in file order.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (!failures[i].empty()) ADD_FAILURE() << files[i].filename().string() << ": " << failures[i];
        std::cout << files.size() << " files: written " << written << ", refused " << refused
                  << ", failed later " << failedLater << "\n";
    }
};

TEST_F(RealFileTest, TheFullWorkflowShowsInOutsideTools) {
    UseOutputFolder();
    ApplyFullWorkflow(*window);
    // Item 3 is the Keywords entry. The pdfinfo check below expects $vtitle to give the input's
    // title, "Old (title)", with its escapes resolved.
    window->SetInfo(3, "\xC3\x9C" "bersicht $vtitle");  // Keywords, non-ASCII
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /A >>] >> >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] /Rotate 180 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Trans << /S /Box >> >>");
    pdf.Object(5, "<< /Type /Page /Parent 2 0 R /CropBox [10 10 20 20] >>");
    pdf.Object(6, "<< /Title (Old \\(title\\)) /Producer (someone) >>");
    pdf.Section("/Size 7 /Root 1 0 R /Info 6 0 R");
    RunJob(WriteInput("a.pdf", pdf.Bytes()));
    ASSERT_EQ(Log(), "");
    const std::string out = OutPath("a.pdf");
    ExpectQpdfCheckPasses(out);
    EXPECT_EQ(QpdfPageCount(out), 3);

    const std::string info = RunCommand("pdfinfo -custom " + Quoted(out)).out;
    for (const char* line : {"Title:           Bench a", "Subject:         A", "Author:          Quillark",
                             "Keywords:        \xC3\x9C" "bersicht Old (title)", "Pages:           3 pages",
                             "Producer:        someone"})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;

    const std::string outlines = QpdfJson(out, "outlines");
    const auto start = outlines.find("\"title\": \"Start\"");
    const auto overview = outlines.find("\"title\": \"\xC3\x9C" "berblick\"");
    const auto end = outlines.find("\"title\": \"End\"");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(overview, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // Depth-first: the child stands inside Start's kids, before Start's own title.
    EXPECT_LT(overview, start);
    EXPECT_LT(start, end);

    const std::string labels = QpdfJson(out, "pagelabels");
    // Stripping all whitespace makes the match independent of how qpdf indents its JSON.
    const std::string compact = std::regex_replace(labels, std::regex("\\s+"), "");
    EXPECT_NE(compact.find("{\"index\":0,\"label\":{\"/S\":\"/r\",\"/St\":1}},{\"index\":1,\"label\":{\"/P\":\"u:P-\","
                           "\"/S\":\"/D\",\"/St\":1}}"),
              std::string::npos)
        << labels;

    const std::vector<int> pages = PageObjects(out);
    ASSERT_EQ(pages.size(), 3u);
    // Each crop box becomes its page's media box: the first and third pages inherit 0 0 612 792
    // from the node, the second has its own 0 0 595 842, and the third page's own 10 10 20 20 is
    // replaced.
    const char* crops[] = {"/CropBox [ 0 0 612 792 ]", "/CropBox [ 0 0 595 842 ]", "/CropBox [ 0 0 612 792 ]"};
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        const std::string page = QpdfShowObject(out, pages[p]);
        EXPECT_NE(page.find(crops[p]), std::string::npos) << page;
        // Every page gets rotation 90, even though the parent node carries 180.
        EXPECT_NE(page.find("/Rotate 90"), std::string::npos) << page;
        EXPECT_NE(page.find("/Trans << /D 2.0 /S /Dissolve /Type /Trans >>"), std::string::npos) << page;
    }
    const std::string catalog = QpdfShowObject(out, 1);
    // The open action must point at the first page's object as qpdf lists it, since the output may
    // number objects differently from the input.
    EXPECT_NE(catalog.find("/OpenAction [ " + std::to_string(pages[0]) + " 0 R /Fit ]"), std::string::npos) << catalog;
    EXPECT_NE(catalog.find("/PageMode /UseOutlines"), std::string::npos) << catalog;
}

TEST_F(RealFileTest, PdfsOfGhostscriptAndQpdfInEveryForm) {
    const std::string ps = scratch.PathOf("pages.ps");
    scratch.WriteFile("pages.ps", "/Helvetica findfont 20 scalefont setfont\n"
                                  "1 1 4 { /i exch def 72 700 moveto (Page ) show i 3 string cvs show showpage } for\n");
    fs::create_directories(scratch.PathOf("corpus"));
    // The gs-1.4 file made in the loop below is the source of every qpdf form.
    const std::string base = scratch.PathOf("corpus/gs-1.4.pdf");
    for (const char* level : {"1.3", "1.4", "1.7"}) {
        const std::string made = scratch.PathOf(std::string("corpus/gs-") + level + ".pdf");
        // Four pages of text are printed at each compatibility level; a nonzero status stops the
        // test.
        ASSERT_EQ(RunCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dCompatibilityLevel=" +
                             std::string(level) + " -sOutputFile=" + Quoted(made) + " " + Quoted(ps)).status, 0);
    }
    const struct {
        const char* options;
        const char* name;
    } forms[] = {
        {"--object-streams=disable", "qpdf-classic.pdf"},
        {"--object-streams=disable --linearize", "qpdf-linearized.pdf"},
        {"--object-streams=disable --encrypt '' owner 128 --use-aes=y --", "qpdf-aes128.pdf"},
        {"--object-streams=disable --allow-weak-crypto --encrypt '' owner 40 --", "qpdf-rc4-40.pdf"},
        {"--object-streams=generate", "xrefstream.pdf"},
    };
    // Each form rewrites the same base file: without object streams, linearized, encrypted with
    // AES-128 or 40-bit RC4 under an empty user password, and with object streams.
    for (const auto& form : forms)
        ASSERT_EQ(RunCommand("qpdf " + std::string(form.options) + " " + Quoted(base) + " " +
                             Quoted(scratch.PathOf(std::string("corpus/") + form.name))).status, 0);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(scratch.PathOf("corpus"))) files.push_back(entry.path());
    // Sorting fixes the order of files, so runs are repeatable and the printed summary is stable.
    std::sort(files.begin(), files.end());
    RunOverCorpus(files);
}

TEST_F(RealFileTest, TheOutsideCorpus) {
    const fs::path folder = fs::path(QUILLARK_SHARED_CORPUS) / "qpdf-qtest";
    // The shared corpus is optional; without its folder the test is skipped rather than failed.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    std::vector<fs::path> files;
    // Only regular files ending in ".pdf" are taken; other entries in the folder are ignored.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    RunOverCorpus(files);
}

}  // namespace
}  // namespace quillark::test
