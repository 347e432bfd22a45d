// The engine over whole corpora, judged by qpdf: a corpus this test builds with ghostscript and
// qpdf (or the folder named by QUILLARK_PDF_CORPUS), and the test files of qpdf's own suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/CorpusRunner.h"
#include "support/TestPdf.h"
#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;
using test::CorpusRunner;

// Fixture giving each test a fresh temporary folder with an "in" subfolder for the corpus and an
// "out" subfolder passed to the runner.
class Corpus : public testing::Test {
protected:
    void SetUp() override {
        fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
        // mkdtemp fills in the six X's in place, so the pattern must be a writable array rather
        // than a literal.
        char pattern[] = "/tmp/quillark-corpus-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "in");
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override {
        // Any value of QUILLARK_KEEP_CORPUS, even an empty one, keeps the folder so the built
        // files can be looked at.
        if (!std::getenv("QUILLARK_KEEP_CORPUS")) fs::remove_all(dir_);
    }

    // Prints the counts, then turns each failure text into a non-fatal failure so that every
    // failure is listed, not only the first.
    static void Report(const CorpusRunner::Result& result) {
        std::cout << "opened " << result.opened << ", written " << result.written << ", refused "
                  << result.refused << " at opening and " << result.refusedAtWriting << " at writing\n";
        for (const auto& failure : result.failures) ADD_FAILURE() << failure;
    }

    fs::path In(const std::string& name) const { return dir_ / "in" / name; }
    // The ASSERT only returns from Sh itself, so callers that must stop after a failed command
    // check HasFatalFailure afterwards.
    void Sh(const std::string& command) {
        std::string output;
        ASSERT_EQ(CorpusRunner::Shell(command, &output), 0) << command << "\n" << output;
    }
    // A missing file reads as an empty string.
    std::string Bytes(const std::string& name) {
        std::ifstream in(In(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Put(const std::string& name, const std::string& bytes) { std::ofstream(In(name), std::ios::binary) << bytes; }

    // The corpus: several versions from ghostscript; qpdf's classic, linearized, encrypted and
    // cross-reference-stream forms; an incremental update; generations; damaged copies.
    void BuildCorpus();

    fs::path dir_;
};

void Corpus::BuildCorpus() {
    // The PostScript loop runs i from 1 to 4, giving four pages; each has a label, a rectangle
    // whose x is i*40 (40 to 160), and an 8x8 grey image.
    std::ofstream(dir_ / "pages.ps") << "/Helvetica findfont 20 scalefont setfont\n"
                                        "1 1 4 { /i exch def 72 700 moveto (Page ) show i 3 string cvs show\n"
                                        "  i 40 mul 100 200 150 rectfill\n"
                                        "  gsave 300 300 translate 80 80 scale 8 8 8 [8 0 0 8 0 0] {<00ff7f3f1f0f0703>} image grestore\n"
                                        "  showpage } for\n";
    const std::string gs = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite ";
    const std::string ps = CorpusRunner::Quote((dir_ / "pages.ps").string());
    for (const char* level : {"1.3", "1.4", "1.7"})
        Sh(gs + "-dCompatibilityLevel=" + level + " -sOutputFile=" + CorpusRunner::Quote(In(std::string("gs-") + level + ".pdf").string()) + " " + ps);
    // Every qpdf variant is derived from the version 1.4 file.
    const std::string base = CorpusRunner::Quote(In("gs-1.4.pdf").string());
    auto qpdf = [&](const std::string& options, const std::string& name) {
        Sh("qpdf " + options + " " + base + " " + CorpusRunner::Quote(In(name).string()));
    };
    qpdf("--object-streams=disable", "qpdf-classic.pdf");
    qpdf("--object-streams=disable --linearize", "qpdf-linearized.pdf");
    // The empty user password lets these encrypted files open without one; 40-bit RC4 also needs
    // --allow-weak-crypto.
    qpdf("--object-streams=disable --encrypt '' owner 128 --use-aes=y --", "qpdf-aes128.pdf");
    qpdf("--object-streams=disable --allow-weak-crypto --encrypt '' owner 40 --", "qpdf-rc4-40.pdf");
    qpdf("--object-streams=disable --encrypt '' owner 256 --", "qpdf-aes256.pdf");
    // Generated object streams make qpdf write cross-reference streams; the own-corpus test
    // expects these two files to be refused.
    qpdf("--object-streams=generate", "xrefstream-objstm.pdf");
    qpdf("--object-streams=generate --linearize", "xrefstream-linearized.pdf");

    // An incremental update: a new catalog version and a new object, chained by /Prev.
    std::string update = Bytes("qpdf-classic.pdf");
    const auto sx = update.rfind("startxref");
    // Skips "startxref" and its line break (10 bytes) and takes the rest of the line: the old
    // cross-reference offset, which becomes /Prev.
    const std::string prev = update.substr(sx + 10, update.find_first_of("\r\n", sx + 10) - sx - 10);
    const auto catalogAt = update.find("/Type /Catalog");
    ASSERT_NE(catalogAt, std::string::npos);
    const auto headerAt = update.rfind(" obj", catalogAt);
    // The object number is the text from the header line's start to its first space, e.g. "1 0
    // obj" gives "1".
    const std::string catalogNumber = update.substr(update.rfind('\n', headerAt) + 1, update.find(' ', update.rfind('\n', headerAt) + 1) - update.rfind('\n', headerAt) - 1);
    const std::string catalogBody = update.substr(update.find("<<", headerAt), update.find("endobj", headerAt) - update.find("<<", headerAt));
    // The trailer's /Size is searched within the 200 bytes before startxref; the new object takes
    // that number, so it lies past every existing one.
    const std::string sizeText = update.substr(update.find("/Size ", sx - 200) + 6);
    const int size = std::stoi(sizeText);
    // Offsets are taken before appending because each cross-reference entry gives the byte
    // position of its "n 0 obj".
    const auto catalogOffset = update.size();
    update += catalogNumber + " 0 obj\n" + catalogBody.substr(0, catalogBody.rfind(">>")) + " /PageMode /UseNone >>\nendobj\n";
    const auto addedOffset = update.size();
    update += std::to_string(size) + " 0 obj\n(added in an update)\nendobj\n";
    const auto xref = update.size();
    char entry[32];
    update += "xref\n" + catalogNumber + " 1\n";
    // Each entry is exactly 20 bytes: ten-digit offset, space, five-digit generation, space, "n",
    // space, newline.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", catalogOffset);
    update += entry;
    update += std::to_string(size) + " 1\n";
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", addedOffset);
    update += entry;
    update += "trailer\n<< /Size " + std::to_string(size + 1) + " /Root " + catalogNumber + " 0 R /Prev " + prev +
              " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    Put("update-prev-chain.pdf", update);

    // Objects with non-zero generations, referred to with them.
    test::TestPdf generations("%PDF-1.4\n");
    // Each reference carries its target's generation, e.g. object 1 has generation 2 and is named
    // "1 2 R".
    generations.Object(1, "<< /Type /Catalog /Pages 2 1 R >>", 2);
    generations.Object(2, "<< /Type /Pages /Kids [3 5 R] /Count 1 >>", 1);
    generations.Object(3, "<< /Type /Page /Parent 2 1 R /MediaBox [0 0 200 200] >>", 5);
    generations.Section("/Root 1 2 R");
    Put("generations.pdf", generations.Bytes());

    // Damaged copies.
    const std::string classic = Bytes("qpdf-classic.pdf");
    // For a 10000-byte file this keeps the first 3000 and 9000 bytes.
    Put("damaged-truncated-30.pdf", classic.substr(0, classic.size() * 3 / 10));
    Put("damaged-truncated-90.pdf", classic.substr(0, classic.size() * 9 / 10));
    Put("damaged-no-eof.pdf", classic.substr(0, classic.rfind("startxref")));
    std::string wrongStart = classic;
    // Replaces the first digit of the startxref offset with '9', so it points elsewhere unless
    // that digit was already 9.
    wrongStart.replace(wrongStart.rfind("startxref") + 10, 1, "9");
    Put("damaged-startxref.pdf", wrongStart);
    std::string holes = classic;
    // Blanks every 97th byte between one fifth and three fifths of the file, e.g. 2000, 2097, …
    // below 6000 for 10000 bytes.
    for (std::size_t at = holes.size() / 5; at < holes.size() * 3 / 5; at += 97) holes[at] = ' ';
    Put("damaged-holes.pdf", holes);
    std::string shifted = classic;
    // The inserted 25 bytes shift every object after the middle, so the recorded offsets no longer
    // match.
    shifted.insert(shifted.size() / 2, "\n% eleven bytes inserted\n");
    Put("damaged-shifted-offsets.pdf", shifted);
}

TEST_F(Corpus, OwnCorpusOrTheNamedOne) {
    std::vector<fs::path> files;
    CorpusRunner runner(dir_ / "out");
    // An empty QUILLARK_PDF_CORPUS counts as unset; a named corpus runs with no per-file
    // expectations.
    if (const char* named = std::getenv("QUILLARK_PDF_CORPUS"); named && *named) {
        files = CorpusRunner::PdfFilesBelow(named);
    } else {
        BuildCorpus();
        // BuildCorpus's assertions only leave BuildCorpus, so this stops the test once a command
        // has failed.
        if (HasFatalFailure()) return;
        files = CorpusRunner::PdfFilesBelow(dir_ / "in");
        runner.ExpectRefused({"xrefstream-objstm.pdf", "xrefstream-linearized.pdf"});
        // The damaged copies are in neither list, so no particular outcome is required for them.
        runner.ExpectWritten({"gs-1.3.pdf", "gs-1.4.pdf", "gs-1.7.pdf", "qpdf-classic.pdf", "qpdf-linearized.pdf",
                              "qpdf-aes128.pdf", "qpdf-rc4-40.pdf", "qpdf-aes256.pdf", "update-prev-chain.pdf",
                              "generations.pdf"});
    }
    // An empty file list fails instead of passing with nothing run.
    ASSERT_FALSE(files.empty());
    const CorpusRunner::Result result = runner.Run(files);
    Report(result);
}

TEST_F(Corpus, QpdfTestSuiteFiles) {
    const fs::path folder = fs::path(QUILLARK_SHARED_CORPUS) / "qpdf-qtest";
    // Skips instead of failing when the shared corpus folder is missing.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    CorpusRunner runner(dir_ / "out");
    const CorpusRunner::Result result = runner.Run(CorpusRunner::PdfFilesBelow(folder));
    Report(result);
    // At least 101 files of qpdf's suite must be written.
    EXPECT_GT(result.written, 100);
}

}  // namespace
}  // namespace quillark
