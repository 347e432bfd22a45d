// Whole jobs whose outputs a strict reader once refused or misread: references to objects of a
// later generation, numbers no reader can hold, an /Info entry naming object 0, the encrypted
// document's title codes and outline, empty label prefixes, bookmark destinations that name no
// page, trailer values whose strings hold brackets, trailers whose strings and comments hold
// "startxref", update chains cut short or named by a /Prev that is no number, rows that name
// another generation than their object's, section ends that other readers take (comment lines
// before "trailer", any white space after "startxref", "%%EOF" on the number's line), keys a
// dictionary holds twice. Each output must pass `qpdf --check` and show the edit to qpdf and
// mutool; a file that is refused, or a job that stops, says why in one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "support/JobFixture.h"
#include "support/TestPdf.h"

namespace quillark::test {
namespace {

// The catalog (1), a page tree (2) and two pages (3 and 4).
void AddTwoPages(TestPdf& pdf) {
    // Objects 1 to 4 leave numbers 5 and up free for callers, such as TwoPagesWith, which adds its
    // information dictionary as object 5.
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
}

// Fixture for the four tests below. The static helpers build input bytes with TestPdf or read
// outputs through qpdf. The non-static ones use the fixture's scratch folder and window, so they
// need a test instance to run.
class StrictReaderTest : public JobTest {
protected:
    // Title to destpageposfrom1 ("null" when unresolved) of the outline's items without kids.
    static std::map<std::string, std::string> DestinationPages(const std::string& path) {
        // The pattern matches an item only when its keys come in the order destpageposfrom1, kids,
        // object, open, title, and only when kids is empty. Parents such as WithOutline's "Old
        // one" are therefore never listed.
        const std::string json = QpdfJson(path, "outlines");
        static const std::regex item(
            "\"destpageposfrom1\": (\\w+),\\s*\"kids\": \\[\\],\\s*\"object\": \"[^\"]*\",\\s*\"open\": \\w+,\\s*"
            "\"title\": \"([^\"]*)\"");
        std::map<std::string, std::string> pages;
        // The map is keyed by title, so two leaves with the same title leave one entry, holding
        // the later match's page. The page is the bare word after the key, for example 1 or null.
        for (auto it = std::sregex_iterator(json.begin(), json.end(), item); it != std::sregex_iterator(); ++it)
            pages[(*it)[2]] = (*it)[1];
        return pages;
    }

    // One page, object 3 of generation 1, named so by the tree.
    static std::string LaterGeneration() {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 1 R] /Count 1 >>");
        // Only object 3 carries generation 1, given by the third argument. Both the tree's kid and
        // any reference the job writes must keep "3 1 R" to reach the page.
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>", 1);
        pdf.Section("/Root 1 0 R");
        return pdf.Bytes();
    }

    // Two pages, the second's row in the table replaced by `row`.
    static std::string SecondPageRow(const std::function<std::string(const TestPdf&)>& row) {
        TestPdf pdf;
        AddTwoPages(pdf);
        pdf.Section("/Root 1 0 R");
        // The table is edited after the bytes are made, so TestPdf still reports the intact file's
        // offsets to the callback.
        std::string bytes = pdf.Bytes();
        const std::string entry = pdf.RowOf(4);
        // The callback gives the ten offset digits, and generation 00000 and type n are written
        // after them. Only the first place the row's text appears is replaced.
        bytes.replace(bytes.find(entry), entry.size(), row(pdf) + " 00000 n");
        return bytes;
    }

    // An outline of three items, whose last /Next leads back to the first and whose child's
    // /Next names the page; its root is object 4, or written in the catalog.
    static std::string WithOutline(bool rootInCatalog = false) {
        // The root's text is written once and placed either as object 4 or inline in the catalog.
        // Either way, its /First 5 and /Last 6 lead to the same items.
        const std::string root = "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 3 >>";
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines " + (rootInCatalog ? root : "4 0 R") + " >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        // With the root inline, object 4 is a plain dictionary that items 5 and 6 still name as
        // their /Parent. The catalog-root case expects its /Note to survive.
        pdf.Object(4, rootInCatalog ? "<< /Note (Old root) >>" : root);
        pdf.Object(5, "<< /Title (Old one) /Parent 4 0 R /Next 6 0 R /First 7 0 R /Last 7 0 R /Count 1 "
                      "/Dest [3 0 R /Fit] >>");
        // Item 6's /Next 5 0 R closes a loop 5, 6, 5, so a walk that follows /Next without
        // remembering what it has seen never ends.
        pdf.Object(6, "<< /Title (Old two) /Parent 4 0 R /Prev 5 0 R /Next 5 0 R /Dest [3 0 R /Fit] >>");
        // The child's /Next 3 0 R names the page. A removal that follows /Next from here would
        // reach object 3, which the replaced-outline case checks is still a page.
        pdf.Object(7, "<< /Title (Old child) /Parent 5 0 R /Next 3 0 R /Dest [3 0 R /Fit] >>");
        pdf.Section("/Root 1 0 R");
        return pdf.Bytes();
    }

    // One page; the trailer holds `entries` (written as they are) after /Root.
    static std::string WithTrailer(const std::string& entries) {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        // The entries are pasted as raw text, so callers can put strings holding brackets, a
        // direct /Info or a binary /ID straight into the trailer.
        pdf.Section("/Root 1 0 R " + entries);
        return pdf.Bytes();
    }

    // Two pages with text in an older section, their font and contents only there; a newer
    // section writes the catalog anew, and the page tree and pages too unless `catalogOnly`. Its
    // trailer holds `between` after /Root and before /Prev: a trailer cut there loses the older
    // section, and with it the text (or the pages).
    static std::string UpdateOfPagesWithText(const std::string& between, bool catalogOnly) {
        TestPdf pdf;
        const std::string tree = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
        // Each page names font 5 and its own content stream, 6 or 7; only the older section writes
        // those three objects.
        auto page = [](int contents) {
            return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                   "/Contents " + std::to_string(contents) + " 0 R >>";
        };
        auto stream = [](const std::string& text) {
            // /Length is counted from the operators: 24 bytes before the text, 8 for "Page one"
            // and 7 after, so 39.
            const std::string data = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
            return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
        };
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, tree);
        pdf.Object(3, page(6));
        pdf.Object(4, page(7));
        pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        pdf.Object(6, stream("Page one"));
        pdf.Object(7, stream("Page two"));
        // Object calls after this first Section go into the update, which is written after it.
        pdf.Section("/Root 1 0 R");
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /PageLayout /OneColumn >>");
        // With catalogOnly the update names the page tree but does not hold it, so the pages
        // themselves, not just their text, come only from the older section.
        if (!catalogOnly) {
            pdf.Object(2, tree);
            pdf.Object(3, page(6));
            pdf.Object(4, page(7));
        }
        pdf.Section("/Root 1 0 R " + between);
        return pdf.Bytes();
    }

    static void ExpectPagesWithText(const std::string& out) {
        // Both pdfinfo's page count and pdftotext's text depend on objects that only following
        // /Prev reaches.
        EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Pages: +2\n"))) << Pdfinfo(out);
        const std::string text = RunCommand("pdftotext " + Quoted(out) + " -").out;
        EXPECT_NE(text.find("Page one"), std::string::npos) << text;
        EXPECT_NE(text.find("Page two"), std::string::npos) << text;
    }

    // Two pages in an older section; a newer one, whose /Prev is `prev` (given the older
    // section's offset), writes the catalog and the page tree anew, as an update does: without the
    // older section the pages are lost.
    static std::string UpdateWithPrev(const std::function<std::string(const std::string& offset)>& prev) {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        // Section returns where the older section starts. Its decimal text is what the newest
        // trailer's /Prev holds, and it is the text replaced below.
        const std::string first = std::to_string(pdf.Section("/Root 1 0 R"));
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseOutlines >>");
        // The rewritten tree adds /Rotate 90, but pages 3 and 4 are not rewritten, so they exist
        // only in the older section.
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 90 >>");
        pdf.Section("/Root 1 0 R");
        std::string bytes = pdf.Bytes();
        // At least as long as the offset it replaces: the newest section's start, named after it,
        // still holds.
        std::string value = prev(first);
        // Short values are padded with spaces: for an offset of 412, the value "0" becomes "0  ".
        // Longer values, such as a comment before the digits, simply grow the trailer.
        if (value.size() < first.size()) value.resize(first.size(), ' ');
        // rfind picks the newest trailer; the six bytes counted are "/Prev " itself.
        bytes.replace(bytes.rfind("/Prev " + first), 6 + first.size(), "/Prev " + value);
        return bytes;
    }

    // One page whose catalog's /Pages names a number without an object: past the table, a free
    // row, or a row an update freed (the newest section decides).
    enum class PagesRow { PastTheTable, Free, FreedByAnUpdate };
    static std::string PagesNameNoObject(PagesRow row) {
        TestPdf pdf;
        // Objects 1 to 3 leave 9 with no row at all. The other variants keep 2, whose row is free
        // or is freed later.
        pdf.Object(1, std::string("<< /Type /Catalog /Pages ") + (row == PagesRow::PastTheTable ? "9" : "2") + " 0 R >>");
        // Free(2) writes a free row where the page tree would be, while page 3 still names 2 as
        // its /Parent.
        if (row == PagesRow::Free) pdf.Free(2);
        else pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Section("/Root 1 0 R");
        if (row == PagesRow::FreedByAnUpdate) {
            // The update holds only a free row for 2, so the newest section frees the tree that
            // the older one wrote.
            pdf.Free(2);
            pdf.Section("/Root 1 0 R");
        }
        return pdf.Bytes();
    }

    // One page whose annotation is object 7 of generation 0 while its row says 1, as the page's
    // reference does.
    static std::string RowOfAnotherGeneration() {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        // The page refers to 7 1 R, but the object is written as generation 0. After the row edit,
        // the row and the reference agree and only the object's header differs.
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [7 1 R] >>");
        pdf.Object(7, "<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] /Contents (note) >>");
        pdf.Section("/Root 1 0 R");
        std::string bytes = pdf.Bytes();
        // In a row the ten offset digits and a space come first, so the five generation digits
        // start at byte 11; 00000 becomes 00001.
        bytes.replace(bytes.find(pdf.RowOf(7)) + 11, 5, "00001");
        return bytes;
    }

    // A document encrypted by qpdf (AES-128) with an owner password whose /O holds ">>", its
    // encryption dictionary moved into the trailer, /O written as a literal string of raw bytes
    // as older converters write it. The dictionary's old object is marked free.
    std::string EncryptedInTrailer() {
        // Simple(1) gives one page. The user password is empty and k454 is the owner password; for
        // revision 4, /O is computed from these passwords, so the bytes checked for ">>" below are
        // the same on each run.
        scratch.WriteFile("plain.pdf", TestPdf::Simple(1));
        const CommandResult made =
            RunCommand("qpdf --static-id --object-streams=disable --encrypt '' k454 128 --use-aes=y -- " +
                       Quoted(scratch.PathOf("plain.pdf")) + " " + Quoted(scratch.PathOf("aes128.pdf")));
        EXPECT_EQ(made.status, 0) << made.out;
        std::string bytes = scratch.ReadFile("aes128.pdf");
        // The match is made in an immediately invoked lambda so it can be held const. It takes the
        // first "/Encrypt N 0 R" in the file.
        const std::smatch reference = [&] {
            std::smatch m;
            std::regex_search(bytes, m, std::regex("/Encrypt (\\d+) 0 R"));
            return m;
        }();
        EXPECT_FALSE(reference.empty());
        // Without a reference the file is returned as qpdf wrote it, so nothing below indexes an
        // empty match.
        if (reference.empty()) return bytes;
        const int number = std::stoi(reference[1]);
        const std::string referenceText = reference[0];
        // The leading newline keeps "12 0 obj" from matching when the number is 2; the +1 steps
        // past it to the header.
        const std::size_t header = bytes.find("\n" + std::to_string(number) + " 0 obj") + 1;
        const std::size_t open = bytes.find("<<", header);
        const std::size_t close = bytes.find("endobj", open);
        // The copy runs from the first "<<" after the header to the last ">>" before endobj, and
        // the +2 keeps that ">>". A nested dictionary's closing brackets therefore do not end the
        // copy.
        std::string dictionary = bytes.substr(open, bytes.rfind(">>", close) + 2 - open);
        std::smatch owner;
        // The case needs /O as a hex string here, so that it can be rewritten as a literal.
        EXPECT_TRUE(std::regex_search(dictionary, owner, std::regex("/O <([0-9a-fA-F]+)>")));
        std::string literal = "(";
        const std::string hex = owner[1];
        // Each pair of hex digits becomes one raw byte, so "3e" gives '>'. A lone last digit is
        // dropped.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            const char byte = static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            // Parentheses and backslash get a backslash first so the string's balance holds. CR
            // and LF are written as \r and \n because a raw line end inside a literal string is
            // read as a single LF, which would change /O.
            if (byte == '(' || byte == ')' || byte == '\\') literal += '\\';
            if (byte == '\r') literal += "\\r";
            else if (byte == '\n') literal += "\\n";
            else literal += byte;
        }
        literal += ")";
        // The case exists for ">>" inside /O. If these passwords gave none, the test would prove
        // nothing, so it fails here.
        EXPECT_NE(literal.find(">>"), std::string::npos);
        // Only the dictionary's copy changes; the object in the body keeps its hex /O, but its row
        // is freed below.
        dictionary.replace(owner.position(0), owner.length(0), "/O " + literal);
        // The table's rows are twenty bytes each: the old object's becomes free.
        const std::size_t table = bytes.find("\nxref\n") + 6;
        const std::size_t rows = bytes.find('\n', table) + 1;
        // Counting from the first row as object 0, byte 17 of a row is its type, after ten offset
        // digits, a space, five generation digits and a space; it is set to f.
        bytes[rows + 20 * static_cast<std::size_t>(number) + 17] = 'f';
        // rfind takes the last "/Encrypt N 0 R", and the dictionary is pasted there whole, raw /O
        // bytes included.
        const std::size_t trailerReference = bytes.rfind(referenceText);
        bytes.replace(trailerReference, referenceText.size(), "/Encrypt " + dictionary);
        return bytes;
    }

    // A new window, with empty input and output folders and an empty log.
    void StartCase() { NewWindowIntoEmptyFolders(); }

    // A new case whose job, with "Rename input file" and `settings`, must end done without a word;
    // the output's path once qpdf accepts it, else "".
    std::string RunQuietRenamingJob(const std::function<void(JobWindow&)>& settings, const std::string& input) {
        StartCase();
        // Renaming marks a finished input as "a.pdf.done", which the listing below expects.
        window->Set("afterproc", "Rename input file");
        settings(*window);
        RunJob(WriteInput("a.pdf", input));
        // Quiet means an empty log: any warning fails the case.
        EXPECT_EQ(Log(), "");
        EXPECT_EQ(Listing("in"), "a.pdf.done");
        EXPECT_EQ(Listing("out"), "a.pdf");
        // Without the expected output, the checks here and in the caller would read a missing
        // file, so "" tells the caller to skip them.
        if (Listing("out") != "a.pdf") return "";
        ExpectQpdfCheckPasses(OutPath("a.pdf"));
        return OutPath("a.pdf");
    }

    // The document as qpdf encrypts it with AES-256 and an empty user password.
    std::string EncryptedByQpdf(const TestPdf& pdf) {
        scratch.WriteFile("plain.pdf", pdf.Bytes());
        // --object-streams=disable keeps a classic table and a plain trailer, which
        // EncryptedUpdate edits as text. The program refuses cross-reference streams, as the last
        // case of the first test shows.
        const CommandResult made =
            RunCommand("qpdf --object-streams=disable --encrypt '' owner 256 -- " + Quoted(scratch.PathOf("plain.pdf")) +
                       " " + Quoted(scratch.PathOf("aes256.pdf")));
        EXPECT_EQ(made.status, 0) << made.out;
        return scratch.ReadFile("aes256.pdf");
    }

    // A page with text and a title, encrypted with AES-256 by qpdf, then updated by a section of
    // no objects whose trailer names the older section before a string holding "startxref", and
    // the encryption and identifier after it: a trailer cut there writes the document as if plain.
    std::string EncryptedUpdate() {
        TestPdf pdf;
        // /Length comes to 42 for these bytes: 24 before the text, 11 for "Secret text" and 7
        // after.
        const std::string data = "BT /F1 24 Tf 72 700 Td (Secret text) Tj ET";
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
                      "/Contents 5 0 R >>");
        pdf.Object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        pdf.Object(5, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
        pdf.Object(6, "<< /Title (Secret title) >>");
        pdf.Section("/Root 1 0 R /Info 6 0 R");
        std::string bytes = EncryptedByQpdf(pdf);
        // This takes everything from the last "trailer" keyword to the end: the dictionary,
        // startxref and its number.
        const std::string trailer = bytes.substr(bytes.rfind("trailer"));
        auto entry = [&](const std::string& pattern) {
            std::smatch m;
            EXPECT_TRUE(std::regex_search(trailer, m, std::regex(pattern))) << pattern << "\n" << trailer;
            return m.empty() ? std::string() : m[0].str();
        };
        // Each entry is copied as text, so the new trailer repeats /Size, /Root, /Info, /Encrypt
        // and /ID exactly. substr(10) drops "startxref" and one white space byte, so
        // "startxref\n1234" gives "1234", the older section's start used as /Prev.
        const std::string size = entry("/Size \\d+"), root = entry("/Root \\d+ \\d+ R"),
                          info = entry("/Info \\d+ \\d+ R"), encrypt = entry("/Encrypt \\d+ \\d+ R"),
                          id = entry("/ID \\[[^\\]]*\\]"), prev = entry("startxref\\s+\\d+").substr(10);
        // The appended table begins at the current end of the file, so its offset is the size
        // before appending.
        const std::string section = std::to_string(bytes.size());
        // The new table holds only the free row 0. /Prev comes before the string holding
        // "startxref", and /Encrypt and /ID come after it, so a reader that ends the trailer at
        // that string keeps the chain but loses the encryption.
        bytes += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< " + size + " " + root + " " + info + " /Prev " + prev +
                 " /Note (startxref) " + encrypt + " " + id + " >>\nstartxref\n" + section + "\n%%EOF\n";
        return bytes;
    }

    // A document with a title and an outline of its own, encrypted with AES-256 by qpdf.
    std::string EncryptedWithOutline() {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
        pdf.Object(4, "<< /Type /Outlines /First 5 0 R /Last 5 0 R /Count 1 >>");
        // The document's own leaf, Kept, must survive, because bookmarks cannot be written to an
        // encrypted file.
        pdf.Object(5, "<< /Title (Kept) /Parent 4 0 R /Dest [3 0 R /Fit] >>");
        pdf.Object(6, "<< /Title (Secret title) >>");
        pdf.Section("/Root 1 0 R /Info 6 0 R");
        return EncryptedByQpdf(pdf);
    }
};

// Each case runs in a fresh window: its settings are applied, one input a.pdf is run, and the
// whole log and the output folder's listing are compared before the case's own check.
TEST_F(StrictReaderTest, OutputsThatStrictReadersRead) {
    // Twenty nines, 99999999999999999999, is above 9223372036854775807, the largest signed 64-bit
    // integer, so no 64-bit integer holds it.
    const std::string huge = "99999999999999999999";
    // An expression far longer than a log line should be, with an error at its end.
    const std::string longExpression = "=\"" + std::string(200'000, 'x') + "\" +";

    // The output field names the single file expected in the output folder, and the log field is
    // the job's whole log, compared exactly.
    struct Case {
        const char* name;
        std::string input;
        std::function<void(JobWindow&)> settings;
        std::string output;  // "" when nothing is to be written
        std::string log;
        // The check is called even when nothing is written, with the output path for an empty
        // name, so cases can inspect the input folder; nullptr skips it.
        std::function<void(const std::string& out, const std::string& log)> check;
    } cases[] = {
        {"the open action and a bookmark name a page of generation 1", LaterGeneration(),
         [](JobWindow& w) {
             // The open action goes to page 1 with Fit, and a bookmark also names page 1, which is
             // object 3 of generation 1.
             w.Set("openact", "1");
             w.Set("oapage", "1");
             w.Set("oadest", "Fit");
             w.AddBookmark(1, true, "One", "1", "");
         },
         "a.pdf", "",
         [](const std::string& out, const std::string&) {
             // The open action must keep generation 1 in its page reference; showing object 3,1
             // confirms that a page exists there.
             EXPECT_NE(QpdfShowObject(out, 1).find("/OpenAction [ 3 1 R /Fit ]"), std::string::npos)
                 << QpdfShowObject(out, 1);
             const std::string page = RunCommand("qpdf --show-object=3,1 " + Quoted(out)).out;
             EXPECT_NE(page.find("/Type /Page "), std::string::npos) << page;
             EXPECT_EQ(DestinationPages(out), (std::map<std::string, std::string>{{"One", "1"}}));
         }},
        {"numbers past the format's limits are refused in every slot", TestPdf::Simple(1),
         [&huge](JobWindow& w) {
             w.Set("openact", "1");
             w.Set("oapage", "1");
             w.Set("oadest", "XYZ");
             // Y is the huge value, so the whole parameter list is refused, not just that slot.
             w.Set("oaparam", "0 " + huge + " null");
             // One label uses the huge value as its start and the other as its page index; each is
             // refused on its own line.
             w.AddLabel("0", "Decimal (123)", "", huge);
             w.AddLabel(huge, "Decimal (123)", "", "1");
             w.AddBookmark(1, true, "Deep", "1", huge);
             w.Set("mbox", "0 0 612 " + huge);
             w.AddInfo("Big", "#", huge);
             // Its magnitude, 4e38, is beyond the largest single-precision float, about 3.4e38.
             w.AddInfo("Far", "#", "-400000000000000000000000000000000000000.0");
         },
         "a.pdf",
         "a.pdf: the OpenAction parameters \"0 " + huge +
             " null\" are not numbers or null; OpenAction not written to this file.\n"
             "a.pdf: page label start \"" + huge + "\" is not a whole number; that range starts at 1.\n"
             "a.pdf: page label index \"" + huge + "\" is not a page index; that range was not written.\n"
             "a.pdf: bookmark \"Deep\": Y \"" + huge + "\" is not a number; written as null.\n"
             "a.pdf: MediaBox \"0 0 612 " + huge + "\" is not four numbers; not written.\n"
             "a.pdf: info key Big: \"" + huge + "\" is not a number; not written.\n"
             "a.pdf: info key Far: \"-400000000000000000000000000000000000000.0\" is not a number; not written.\n",
         [&huge](const std::string& out, const std::string&) {
             const std::string json = RunCommand("qpdf --json " + Quoted(out)).out;
             // No slot may let the huge digits reach the output.
             EXPECT_EQ(json.find(huge), std::string::npos);
             // The refused MediaBox leaves the page's 612 by 792 box in place.
             EXPECT_NE(json.find("\"/MediaBox\": [\n            0,\n            0,\n            612,\n            792"),
                       std::string::npos);
             // The bookmark is still written with its page; only its Y became null.
             EXPECT_EQ(DestinationPages(out), (std::map<std::string, std::string>{{"Deep", "1"}}));
         }},
        {"no information dictionary, none added: no /Info in the trailer", TestPdf::Simple(1),
         [](JobWindow& w) { w.Set("pagemode", "Outlines"); }, "a.pdf", "",
         [](const std::string& out, const std::string&) {
             // Only pagemode is set, so no information dictionary is created. The trailer must
             // hold /Root but no /Info, and mutool must show it without a warning.
             const CommandResult trailer = RunCommand("mutool show " + Quoted(out) + " trailer");
             EXPECT_EQ(trailer.status, 0);
             EXPECT_NE(trailer.out.find("/Root 1 0 R"), std::string::npos) << trailer.out;
             EXPECT_EQ(trailer.out.find("/Info"), std::string::npos) << trailer.out;
             EXPECT_EQ(trailer.out.find("warning"), std::string::npos) << trailer.out;
         }},
        {"an encrypted document: empty title codes, its own outline kept", EncryptedWithOutline(),
         [](JobWindow& w) {
             // Each of the three codes gives empty text in an encrypted file, so the name
             // collapses to T.pdf.
             w.Set("outputname", "T$vtitle$vauthor$vsubject.pdf");
             w.AddBookmark(1, true, "New", "1", "");
         },
         "T.pdf",
         // The output's name is settled before the steps run.
         "a.pdf: file encrypted; $vtitle, $vauthor and $vsubject can't be read and give empty text\n"
         "a.pdf: file encrypted; can't write bookmarks\n",
         [](const std::string& out, const std::string&) {
             // The new bookmark is not written, and the file's own leaf Kept still points at page
             // 1.
             EXPECT_EQ(DestinationPages(out), (std::map<std::string, std::string>{{"Kept", "1"}}));
         }},
        {"label prefixes that evaluate to nothing write no /P", TestPdf::Simple(2),
         [](JobWindow& w) {
             // The expression =\"\" gives empty text, so range 0 gets no /P.
             w.AddLabel("0", "Decimal (123)", "=\"\"", "1");
             // "$$" gives a single "$", which qpdf's JSON shows as the text string "u:$", so only
             // this range has a /P.
             w.AddLabel("1", "roman (iv)", "$$", "1");
         },
         "a.pdf", "",
         [](const std::string& out, const std::string&) {
             // White space is stripped so qpdf's JSON layout does not matter. /S /D is decimal and
             // /S /r is lower-case roman.
             const std::string labels = std::regex_replace(QpdfJson(out, "pagelabels"), std::regex("\\s+"), "");
             EXPECT_NE(labels.find("{\"index\":0,\"label\":{\"/S\":\"/D\",\"/St\":1}},{\"index\":1,\"label\":{\"/P\":"
                                   "\"u:$\",\"/S\":\"/r\",\"/St\":1}}"),
                       std::string::npos)
                 << labels;
         }},
        {"an expression too long fails the job with a short line", TestPdf::Simple(1),
         [&longExpression](JobWindow& w) { w.SetInfo(0, longExpression); }, "",
         "a.pdf: error in \"Title\": Too long: the expression has 200,005 bytes; at most 65,483 are allowed; the job "
         "failed, nothing was written.\n",
         nullptr},
        {"the failure line stays one line when the expression has line ends", TestPdf::Simple(1),
         [](JobWindow& w) { w.SetInfo(0, "=\"a\r\nb\" +"); }, "",
         "a.pdf: error in \"Title\" at line 2, column 4: Syntax error: expected a value after '+', at the end of the "
         "line; the job failed, nothing was written.\n",
         nullptr},
        {"bookmarks name their pages; one past the last has no destination", TestPdf::Simple(2),
         [](JobWindow& w) {
             // The document has two pages: C names page 3, one past the end, and D's expression
             // =1-1 gives 0. The fifth argument, such as B's 500, is the item's Y.
             w.AddBookmark(1, true, "A", "1", "");
             w.AddBookmark(1, true, "B", "2", "500");
             w.AddBookmark(1, true, "C", "3", "");
             w.AddBookmark(1, true, "D", "=1-1", "");
         },
         "a.pdf",
         "a.pdf: bookmark \"C\": page 3 is not in this document; written without a destination.\n"
         "a.pdf: bookmark \"D\": page 0 is not in this document; written without a destination.\n",
         [](const std::string& out, const std::string&) {
             // Both out-of-range items are written without a destination, so their page reads
             // null.
             EXPECT_EQ(DestinationPages(out),
                       (std::map<std::string, std::string>{{"A", "1"}, {"B", "2"}, {"C", "null"}, {"D", "null"}}));
             const CommandResult outline = RunCommand("mutool show " + Quoted(out) + " outline");
             EXPECT_EQ(outline.status, 0) << outline.out;
             EXPECT_NE(outline.out.find("\"C\""), std::string::npos) << outline.out;
             // mutool must list C without reporting that it cannot resolve something.
             EXPECT_EQ(outline.out.find("cannot"), std::string::npos) << outline.out;
         }},
        {"a page whose row points past the end of the file: refused at opening, the input kept",
         SecondPageRow([](const TestPdf&) { return "0999999999"; }),
         [](JobWindow& w) { w.Set("afterproc", "Delete input file"); }, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its cross-reference table is damaged.\n",
         [this](const std::string&, const std::string&) { EXPECT_EQ(Listing("in"), "a.pdf.err"); }},
        {"a page whose row leads to another object: refused at writing, the input kept",
         SecondPageRow([](const TestPdf& pdf) {
             // Object 3's offset is zero-padded to ten digits, so 15 would become 0000000015; row
             // 4 then leads to object 3's header.
             char offset[16];
             std::snprintf(offset, sizeof offset, "%010lld", static_cast<long long>(pdf.OffsetOf(3)));
             return std::string(offset);
         }),
         [](JobWindow& w) { w.Set("afterproc", "Delete input file"); }, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its cross-reference table is damaged (object 4 is not where the table says).\n",
         [this](const std::string&, const std::string&) { EXPECT_EQ(Listing("in"), "a.pdf.err"); }},
        {"an information dictionary written in the trailer is read, kept and edited",
         [] {
             TestPdf pdf;
             pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
             pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
             pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
             // The /Info value is a dictionary written inside the trailer rather than a reference.
             pdf.Section("/Root 1 0 R /Info << /Title (Direct title) /Author (Ann) >>");
             return pdf.Bytes();
         }(),
         [](JobWindow& w) {
             // The output's name comes from the title read from that dictionary, and the subject
             // from its author.
             w.Set("outputname", "$vtitle.pdf");
             w.SetInfo(2, "About $vauthor");
         },
         "Direct title.pdf", "",
         [](const std::string& out, const std::string&) {
             const std::string info = Pdfinfo(out);
             EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Direct title\n"))) << info;
             EXPECT_TRUE(std::regex_search(info, std::regex("Author: +Ann\n"))) << info;
             EXPECT_TRUE(std::regex_search(info, std::regex("Subject: +About Ann\n"))) << info;
         }},
        {"trailer keys the program does not know are kept",
         [] {
             TestPdf pdf;
             pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
             pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
             pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
             // /Custom is a string and /CustomRef a reference to the page; both must reach the
             // output's trailer.
             pdf.Section("/Root 1 0 R /Custom (kept) /CustomRef 3 0 R");
             return pdf.Bytes();
         }(),
         [](JobWindow& w) { w.SetInfo(0, "T"); }, "a.pdf", "",
         [](const std::string& out, const std::string&) {
             const CommandResult trailer = RunCommand("mutool show " + Quoted(out) + " trailer");
             EXPECT_NE(trailer.out.find("/Custom (kept)"), std::string::npos) << trailer.out;
             EXPECT_NE(trailer.out.find("/CustomRef 3 0 R"), std::string::npos) << trailer.out;
             // The title edit is checked as well, so the trailer was rewritten while the unknown
             // keys were kept.
             EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Title: +T\n")));
         }},
        {"a replaced outline leaves none of its items behind", WithOutline(),
         [](JobWindow& w) { w.AddBookmark(1, true, "New", "1", ""); }, "a.pdf", "",
         [](const std::string& out, const std::string&) {
             // Only the new leaf remains.
             EXPECT_EQ(DestinationPages(out), (std::map<std::string, std::string>{{"New", "1"}}));
             const std::string json = RunCommand("qpdf --json " + Quoted(out)).out;
             // "Old " with its space covers all three old titles.
             EXPECT_EQ(json.find("Old "), std::string::npos) << json;
             // The old child's /Next named page 3; the page count and object 3's type show the
             // page was not taken for an outline item and removed.
             EXPECT_EQ(QpdfPageCount(out), 1);
             EXPECT_NE(QpdfShowObject(out, 3).find("/Type /Page "), std::string::npos);
         }},
        {"a replaced outline whose root is in the catalog leaves none of its items behind", WithOutline(true),
         [](JobWindow& w) { w.AddBookmark(1, true, "New", "1", ""); }, "a.pdf", "",
         [](const std::string& out, const std::string&) {
             EXPECT_EQ(DestinationPages(out), (std::map<std::string, std::string>{{"New", "1"}}));
             const std::string json = RunCommand("qpdf --json " + Quoted(out)).out;
             EXPECT_EQ(json.find("Old one"), std::string::npos) << json;
             EXPECT_EQ(json.find("Old two"), std::string::npos) << json;
             EXPECT_EQ(json.find("Old child"), std::string::npos) << json;
             // The catalog-root case checks each old title on its own, since "Old root" must stay.
             EXPECT_NE(json.find("Old root"), std::string::npos) << json;  // no outline's: kept
         }},
        // A value ends where it ends: brackets inside its strings close nothing.
        {"a literal binary identifier holding a bracket is written whole",
         WithTrailer("/ID [(ab]\xff\x01)(cd]\xfe\x02)]"), [](JobWindow&) {}, "a.pdf", "",
         [](const std::string& out, const std::string&) {
             // Each literal holds "]" and two raw bytes, which qpdf shows as hex: "ab]" followed
             // by 0xff 0x01 gives 61625dff01.
             const std::string trailer = RunCommand("qpdf --show-object=trailer " + Quoted(out)).out;
             EXPECT_NE(trailer.find("/ID [ <61625dff01> <63645dfe02> ]"), std::string::npos) << trailer;
         }},
        {"a direct information dictionary whose title holds >> keeps its author",
         WithTrailer("/Info << /Title (a >> b) /Author (x) >>"), [](JobWindow& w) { w.SetInfo(2, "About $vauthor"); },
         "a.pdf", "",
         [](const std::string& out, const std::string&) {
             const std::string info = Pdfinfo(out);
             // The title's ">>" must not end the dictionary early, or the author, and the subject
             // built from it, would be lost.
             EXPECT_TRUE(std::regex_search(info, std::regex("Title: +a >> b\n"))) << info;
             EXPECT_TRUE(std::regex_search(info, std::regex("Author: +x\n"))) << info;
             EXPECT_TRUE(std::regex_search(info, std::regex("Subject: +About x\n"))) << info;
         }},
        {"a direct information dictionary whose title holds << ends before the trailer does",
         WithTrailer("/Info << /Title (a << b) >> /Pad 1"), [](JobWindow&) {}, "a.pdf", "",
         [](const std::string& out, const std::string&) {
             const std::string info = Pdfinfo(out);
             EXPECT_TRUE(std::regex_search(info, std::regex("Title: +a << b\n"))) << info;
             // The entries after it are the trailer's, not the dictionary's.
             const std::string infoDict = RunCommand("mutool show " + Quoted(out) + " trailer/Info").out;
             EXPECT_NE(infoDict.find("/Title"), std::string::npos) << infoDict;
             EXPECT_EQ(infoDict.find("/Pad"), std::string::npos) << infoDict;
             const std::string trailer = RunCommand("mutool show " + Quoted(out) + " trailer").out;
             EXPECT_NE(trailer.find("/Pad 1"), std::string::npos) << trailer;
         }},
        {"a direct encryption dictionary whose binary /O holds >> still decrypts", EncryptedInTrailer(),
         [](JobWindow&) {}, "a.pdf", "",
         [](const std::string& out, const std::string&) {
             const CommandResult shown = RunCommand("qpdf --show-encryption " + Quoted(out));
             EXPECT_EQ(shown.status, 0) << shown.out;
             // Revision 4 is the AES-128 handler qpdf used, so the inline dictionary was read
             // whole.
             EXPECT_NE(shown.out.find("R = 4"), std::string::npos) << shown.out;
             EXPECT_EQ(QpdfPageCount(out), 1);
         }},
        // An update chain is read whole or not at all.
        // A trailer is one value: what its strings and comments hold does not end it.
        {"an update whose trailer holds startxref in a string keeps the older section's text and fonts",
         UpdateOfPagesWithText("/Note (startxref)", false), [](JobWindow& w) { w.SetInfo(0, "T"); }, "a.pdf", "",
         [](const std::string& out, const std::string&) { ExpectPagesWithText(out); }},
        {"an update of the catalog alone whose trailer holds startxref in a comment keeps the pages",
         UpdateOfPagesWithText("% startxref\n", true), [](JobWindow& w) { w.SetInfo(0, "T"); }, "a.pdf", "",
         [](const std::string& out, const std::string&) { ExpectPagesWithText(out); }},
        {"an encrypted update whose trailer holds startxref stays encrypted", EncryptedUpdate(), [](JobWindow&) {},
         "a.pdf", "",
         [](const std::string& out, const std::string&) {
             const CommandResult shown = RunCommand("qpdf --show-encryption " + Quoted(out));
             EXPECT_EQ(shown.status, 0) << shown.out;
             // Revision 6 is the AES-256 handler, so the output kept the /Encrypt that sits after
             // the string; the title and text come out decrypted.
             EXPECT_NE(shown.out.find("R = 6"), std::string::npos) << shown.out;
             EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Title: +Secret title\n"))) << Pdfinfo(out);
             EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Encrypted: +yes"))) << Pdfinfo(out);
             const std::string text = RunCommand("pdftotext " + Quoted(out) + " -").out;
             EXPECT_NE(text.find("Secret text"), std::string::npos) << text;
         }},
        {"a trailer larger than the reader's cap: refused with the reason, never cut",
         [] {
             TestPdf pdf;
             pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
             pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
             pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
             // 1100 << 10 is 1,126,400 bytes of 'a', above 1 MiB (1,048,576), so the trailer
             // exceeds the cap.
             pdf.Section("/Root 1 0 R /Note (" + std::string(1100 << 10, 'a') + ")");
             return pdf.Bytes();
         }(),
         [](JobWindow& w) { w.Set("afterproc", "Delete input file"); }, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its trailer is larger than 1 MiB, which this program cannot read.\n",
         [this](const std::string&, const std::string&) { EXPECT_EQ(Listing("in"), "a.pdf.err"); }},
        // /Prev is one integer by the token rules.
        {"a /Prev after a comment is read", UpdateWithPrev([](const std::string& offset) { return "% note\n" + offset; }),
         [](JobWindow& w) { w.SetInfo(0, "T"); }, "a.pdf", "",
         [](const std::string& out, const std::string&) { EXPECT_EQ(QpdfPageCount(out), 2); }},
        {"a /Prev with a letter after its digits: refused", UpdateWithPrev([](const std::string& offset) { return offset + "x"; }),
         [](JobWindow&) {}, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its cross-reference table is damaged (a /Prev names no earlier section: the sections before it "
         "cannot be read).\n",
         nullptr},
        {"a newest trailer with /Prev 0: refused, the input kept", UpdateWithPrev([](const std::string&) { return "0"; }),
         [](JobWindow& w) { w.Set("afterproc", "Delete input file"); }, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its cross-reference table is damaged (a /Prev names no earlier section: the sections before it "
         "cannot be read).\n",
         [this](const std::string&, const std::string&) { EXPECT_EQ(Listing("in"), "a.pdf.err"); }},
        {"a newest trailer with a /Prev below 0: refused", UpdateWithPrev([](const std::string&) { return "-1"; }),
         [](JobWindow&) {}, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its cross-reference table is damaged (a /Prev names no earlier section: the sections before it "
         "cannot be read).\n",
         nullptr},
        {"a row of generation 1 leading to an object of generation 0: refused at writing, the input kept",
         RowOfAnotherGeneration(), [](JobWindow& w) { w.Set("afterproc", "Delete input file"); }, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its cross-reference table is damaged (object 7 is not where the table says).\n",
         [this](const std::string&, const std::string&) { EXPECT_EQ(Listing("in"), "a.pdf.err"); }},
        // A catalog without a page tree is no document to edit: written, it would have no pages.
        {"a catalog whose /Pages names a number past the table: refused, the input kept",
         PagesNameNoObject(PagesRow::PastTheTable), [](JobWindow& w) { w.Set("afterproc", "Delete input file"); }, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its catalog names no page tree (/Pages).\n",
         [this](const std::string&, const std::string&) { EXPECT_EQ(Listing("in"), "a.pdf.err"); }},
        {"a catalog whose /Pages names a free row: refused", PagesNameNoObject(PagesRow::Free), [](JobWindow&) {}, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its catalog names no page tree (/Pages).\n",
         nullptr},
        {"a catalog whose page tree an update freed: refused", PagesNameNoObject(PagesRow::FreedByAnUpdate),
         [](JobWindow&) {}, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its catalog names no page tree (/Pages).\n",
         nullptr},
        {"a refused file says why: its cross-references are a stream",
         "%PDF-1.5\n1 0 obj\n<< /Type /XRef /Size 2 /W [1 1 1] /Length 0 >>\nstream\n\nendstream\nendobj\n"
         "startxref\n9\n%%EOF\n",
         [](JobWindow&) {}, "",
         "a.pdf: could not open because of a file error. The file may be locked or not a proper PDF file. "
         "Reason: its cross-references are kept in a stream (a cross-reference stream, as most newer PDF files "
         "have), which this program cannot read.\n",
         nullptr},
    };
    // Later cases reuse the fixture, so each case's result depends only on its own inputs and
    // settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with empty folders and an empty log, so the listings and the log hold
        // only this job's results.
        StartCase();
        c.settings(*window);
        RunJob(WriteInput("a.pdf", c.input));
        const std::string log = Log();
        EXPECT_EQ(log, c.log);
        // An empty c.output demands an empty output folder.
        EXPECT_EQ(Listing("out"), c.output);
        const std::string out = OutPath(c.output);
        // qpdf --check runs only when something was to be written.
        if (!c.output.empty()) ExpectQpdfCheckPasses(out);
        if (c.check) c.check(out, log);
    }
}

}  // namespace
}  // namespace quillark::test

namespace quillark::test {
namespace {

// A hex string may hold white space between its digits: an edited object or a trailer holding one
// is written, and the input counts as done; nothing of it is dropped.
TEST_F(StrictReaderTest, HexStringsWithBlanksAreWrittenWhole) {
    // One page; `catalog`, `page`, `object4` and `trailer` add to the usual entries.
    const auto document = [](const std::string& catalog, const std::string& page, const std::string& object4,
                             const std::string& trailer) {
        // Each fragment passed in ends with a space, so the closing ">>" stays a token of its own.
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalog + ">>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page + ">>");
        // Object 4 is written only when given, for an information dictionary or viewer
        // preferences.
        if (!object4.empty()) pdf.Object(4, object4);
        pdf.Section("/Root 1 0 R " + trailer);
        return pdf.Bytes();
    };
    // Asserts that qpdf's view of an object, or of "trailer", contains the expected text.
    const auto shows = [](const std::string& out, const std::string& what, const std::string& expected) {
        const std::string shown = RunCommand("qpdf --show-object=" + what + " " + Quoted(out)).out;
        EXPECT_NE(shown.find(expected), std::string::npos) << what << ": got " << shown << ", expected " << expected;
    };
    const struct Case {
        const char* name;
        std::string input;
        std::function<void(JobWindow&)> settings;
        std::function<void(const std::string& out)> check;
    } cases[] = {
        {"a page", document("", "/Foo <41 42> ", "", ""), [](JobWindow& w) { w.Set("pagerot", "90"); },
         [&](const std::string& out) {
             // The page's /Foo <41 42> has a blank between its bytes; qpdf shows the printable
             // result as (AB), so nothing was dropped.
             shows(out, "3", "/Foo (AB)");
             EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Page rot: +90\n")));
         }},
        {"the catalog", document("/Foo <41\r\n42> ", "", "", ""), [](JobWindow& w) { w.Set("pagemode", "Outlines"); },
         [&](const std::string& out) {
             // The catalog's hex string has a CR LF between its bytes.
             shows(out, "1", "/Foo (AB)");
             shows(out, "1", "/PageMode /UseOutlines");
         }},
        {"an information dictionary", document("", "", "<< /Title <FEFF0041 0042> >>", "/Info 4 0 R"),
         [](JobWindow& w) { w.SetInfo(2, "About $vtitle"); },
         [](const std::string& out) {
             // FEFF starts a UTF-16BE text string, and 0041 and 0042 are A and B, split by a
             // blank.
             const std::string info = Pdfinfo(out);
             EXPECT_TRUE(std::regex_search(info, std::regex("Title: +AB\n"))) << info;
             EXPECT_TRUE(std::regex_search(info, std::regex("Subject: +About AB\n"))) << info;
         }},
        {"indirect viewer preferences", document("/ViewerPreferences 4 0 R ", "", "<< /Foo < 4 1 4 2 > /Direction /R2L >>", ""),
         [](JobWindow& w) { w.Set("fitwin", "1"); },
         [&](const std::string& out) {
             // Blanks fall even between the digits of one byte: < 4 1 4 2 > reads as 41 42.
             shows(out, "4", "/Foo (AB)");
             shows(out, "4", "/FitWindow true");
         }},
        {"a trailer's identifiers", document("", "", "", "/ID [<0102 0304> <0506\n0708>]"),
         [](JobWindow& w) { w.SetInfo(0, "T"); },
         [&](const std::string& out) { shows(out, "trailer", "/ID [ <01020304> <05060708> ]"); }},
        {"an unknown trailer key", document("", "", "", "/Hx <41 42>"), [](JobWindow& w) { w.SetInfo(0, "T"); },
         [&](const std::string& out) { shows(out, "trailer", "/Hx (AB)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty path means the quiet job has already failed its expectations.
        if (const std::string out = RunQuietRenamingJob(c.settings, c.input); !out.empty()) c.check(out);
    }
}

}  // namespace
}  // namespace quillark::test

namespace quillark::test {
namespace {

// Two pages with a title; `from` in the file replaced by `to` (at its last place).
std::string TwoPagesWith(const std::string& from, const std::string& to) {
    TestPdf pdf;
    AddTwoPages(pdf);
    pdf.Object(5, "<< /Title (Old) /Author (Ann) >>");
    pdf.Section("/Root 1 0 R /Info 5 0 R");
    std::string bytes = pdf.Bytes();
    // rfind replaces the last occurrence. Every edit sits after the table begins, so the row
    // offsets and the number after startxref stay right.
    bytes.replace(bytes.rfind(from), from.size(), to);
    return bytes;
}

// Section ends that every other reader takes: read, edited, written, the input done.
TEST_F(StrictReaderTest, SectionEndsOtherReadersTakeAreRead) {
    // LF CR after startxref, %%EOF right after the number's digits, and a comment line before
    // "trailer" are each read like a plain section end.
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"a comment line between the last row and trailer", TwoPagesWith("\ntrailer\n", "\n% made by hand\ntrailer\n")},
        {"startxref followed by LF CR before its number", TwoPagesWith("startxref\n", "startxref\n\r")},
        {"%%EOF on the number's line", TwoPagesWith("\n%%EOF\n", "%%EOF\n")},
        {"startxref, its number and %%EOF on one line",
         [] {
             // A space replaces the line end after startxref.
             std::string bytes = TwoPagesWith("startxref\n", "startxref ");
             // A space replaces the line end before %%EOF, giving, for example, "startxref 512
             // %%EOF".
             return bytes.replace(bytes.rfind("\n%%EOF"), 1, " ");
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = RunQuietRenamingJob(
            [](JobWindow& w) {
                // A page edit and an information edit are both made, so the pages and the
                // information dictionary must be read from the oddly ended section.
                w.Set("pagerot", "90");
                w.SetInfo(0, "New");
            },
            c.input);
        // The job's failure is already reported, and the checks below would read a missing file.
        if (out.empty()) continue;
        const std::string info = Pdfinfo(out);
        EXPECT_TRUE(std::regex_search(info, std::regex("Title: +New\n"))) << info;
        // Ann comes only from the input's object 5, so this shows the information dictionary was
        // found through the trailer.
        EXPECT_TRUE(std::regex_search(info, std::regex("Author: +Ann\n"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\n"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Page rot: +90\n"))) << info;
    }
}

// A key the job sets that the dictionary holds more than once is held once, with the new value,
// whichever occurrence a reader takes.
TEST_F(StrictReaderTest, KeysHeldTwiceHoldTheNewValueOnce) {
    const auto document = [](const std::string& page, const std::string& info) {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page + ">>");
        // Object 4 always holds /Author (Ann), followed by the case's entries.
        pdf.Object(4, "<< /Author (Ann) " + info + ">>");
        pdf.Section("/Root 1 0 R /Info 4 0 R");
        return pdf.Bytes();
    };
    // How often the output's object holds `key`, decoded, as its bytes stand: qpdf and mutool
    // show one entry of a key held twice.
    const auto count = [](const std::string& out, int object, const std::string& key) {
        // Binary mode keeps CR bytes, which the object pattern allows before the header.
        std::ifstream in(out, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::smatch m;
        // The leading CR or LF keeps "14 0 obj" from matching object 4. The lazy match stops at
        // that object's own endobj, and -1 is returned when the object is not found as plain text.
        if (!std::regex_search(bytes, m, std::regex("[\\r\\n]" + std::to_string(object) + " 0 obj[\\s\\S]*?endobj")))
            return -1;
        // #74 is the name escape for 't', so /Ti#74le counts as /Title.
        const std::string text = std::regex_replace(m.str(), std::regex("#74"), "t");
        int n = 0;
        // Each search restarts one byte after a hit, and every place the key's text appears in the
        // object is counted.
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++n;
        return n;
    };
    const struct Case {
        const char* name;
        std::string input;
        std::function<void(JobWindow&)> settings;
        std::function<void(const std::string& out)> check;
    } cases[] = {
        {"the title twice", document("", "/Title (First) /Producer (P) /Title (Last) "),
         [](JobWindow& w) { w.SetInfo(0, "New"); },
         [&](const std::string& out) {
             const std::string info = Pdfinfo(out);
             EXPECT_TRUE(std::regex_search(info, std::regex("Title: +New\n"))) << info;
             // /Producer sits between the two titles, so dropping one title must not take it
             // along.
             EXPECT_TRUE(std::regex_search(info, std::regex("Producer: +P\n"))) << info;
             EXPECT_TRUE(std::regex_search(info, std::regex("Author: +Ann\n"))) << info;
             EXPECT_NE(QpdfShowObject(out, 4).find("/Title (New)"), std::string::npos) << QpdfShowObject(out, 4);
             EXPECT_EQ(count(out, 4, "/Title"), 1);
         }},
        {"the title twice, once spelled with an escape", document("", "/Title (First) /Ti#74le (Last) "),
         [](JobWindow& w) { w.SetInfo(0, "New"); },
         [&](const std::string& out) {
             // The escaped spelling is the same key by the name rules, so both spellings must
             // collapse into one new entry.
             EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Title: +New\n"))) << Pdfinfo(out);
             EXPECT_NE(QpdfShowObject(out, 4).find("/Title (New)"), std::string::npos) << QpdfShowObject(out, 4);
             EXPECT_EQ(count(out, 4, "/Title"), 1);
         }},
        {"the rotation twice", document("/Rotate 0 /Rotate 180 ", ""), [](JobWindow& w) { w.Set("pagerot", "90"); },
         [&](const std::string& out) {
             // The input holds /Rotate 0 and then /Rotate 180, which differ, so a reader's choice
             // of occurrence would matter without the edit.
             EXPECT_TRUE(std::regex_search(Pdfinfo(out), std::regex("Page rot: +90\n"))) << Pdfinfo(out);
             EXPECT_NE(QpdfShowObject(out, 3).find("/Rotate 90"), std::string::npos) << QpdfShowObject(out, 3);
             EXPECT_EQ(count(out, 3, "/Rotate"), 1);
         }},
        {"a box twice", document("/CropBox [0 0 100 100] /CropBox [0 0 200 200] ", ""),
         [](JobWindow& w) { w.Set("cbox", "0 0 300 400"); },
         [&](const std::string& out) {
             // pdfinfo -box prints each box with two decimals.
             const std::string boxes = RunCommand("pdfinfo -box " + Quoted(out)).out;
             EXPECT_TRUE(std::regex_search(boxes, std::regex("CropBox: +0\\.00 +0\\.00 +300\\.00 +400\\.00"))) << boxes;
             EXPECT_NE(QpdfShowObject(out, 3).find("/CropBox [ 0 0 300 400 ]"), std::string::npos)
                 << QpdfShowObject(out, 3);
             // Two crop boxes of different sizes went in; the new 300 by 400 box must be the only
             // one.
             EXPECT_EQ(count(out, 3, "/CropBox"), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty path means the quiet job has already failed its expectations, so the case's own
        // check is skipped.
        if (const std::string out = RunQuietRenamingJob(c.settings, c.input); !out.empty()) c.check(out);
    }
}

}  // namespace
}  // namespace quillark::test
