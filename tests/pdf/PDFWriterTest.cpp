// The document writer: the file's bytes, its progress values, writing to a file and in place,
// and what a failed write leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <signal.h>
#include <sys/resource.h>

#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"
#include "support/SpillSettings.h"
#include "support/TestPdf.h"
#include "framework/files/BinaryStream.h"
#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFProgressSink.h"
#include "pdf/PDFWriter.h"

namespace quillark {
namespace {

using test::TestPdf;
namespace fs = std::filesystem;

std::string Written(PDFEditor& doc, PDFProgressSink* bar = nullptr) {
    auto out = fw::BinaryStream::InMemory();
    EXPECT_TRUE(doc.WritePDFTo(*out, bar));
    return out->Bytes();
}

// Five object numbers, number 3 free.
std::unique_ptr<PDFEditor> FiveWithAGap(const std::string& header = "%PDF-1.4\n", const std::string& trailer = "") {
    TestPdf pdf(header);
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    pdf.Free(3);
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Object(5, "<< /Producer (x) >>");
    pdf.Section("/Root 1 0 R /Info 5 0 R" + trailer);
    return PDFEditor::FromBytes(pdf.Bytes());
}

TEST(Writer, ByteLayout) {
    auto doc = FiveWithAGap();
    ASSERT_TRUE(doc->fileOK);
    doc->ProducerName = "Quillark 1.0";
    const std::string o1 = doc->GetObject(1), o2 = doc->GetObject(2), o4 = doc->GetObject(4), o5 = doc->GetObject(5);
    const std::string header = "%PDF-1.4\r%\x81\x82\x83\x84Quillark 1.0\r";
    auto entry = [](std::size_t offset) {
        char text[21];
        std::snprintf(text, sizeof text, "%010zu 00000 n \r", offset);
        return std::string(text);
    };
    std::string expected = header + o1 + o2 + o4 + o5;
    const std::size_t xref = expected.size();
    expected += "xref\r0 6\r0000000000 65535 f \r";
    expected += entry(header.size()) + entry(header.size() + o1.size());
    expected += "0000000000 65535 f \r";
    expected += entry(header.size() + o1.size() + o2.size()) + entry(header.size() + o1.size() + o2.size() + o4.size());
    expected += "trailer\r<<\r/Size 6\r/Root 1 0 R\r/Info 5 0 R\r>>\rstartxref\r" + std::to_string(xref) + "\r%%EOF\r";
    EXPECT_EQ(Written(*doc), expected);
    EXPECT_EQ(doc->PDFheader, header);
}

// The generation the table gives an edited object, from its text's header.
TEST(Writer, HeaderGenerationOfEditedTexts) {
    const std::pair<const char*, int> cases[] = {
        {"12 0 obj\r<< >>", 0},    {"12 3 obj", 3},           {" \r\n12  7\nobj<<", 7}, {"12 65535 obj", 65535},
        {"12 65536 obj", 0},        {"12 99999999999 obj", 0}, {"12 0 OBJ", 0},         {"12 4 OBJ", 4},
        {"12 4 objx", 0},           {"12 4 obj/Type", 4},      {"12 4 obj(", 4},        {"%c\n12 4 obj", 4},
        {"12 4 R", 0},              {"a 4 obj", 0},            {"12 +4 obj", 0},        {"12 04 obj", 4},
        {"12 4", 0},                {"12 4 ", 0},              {"", 0},                 {"12 4 ob", 0},
        {"12(x) 4 obj", 0},         {"12 4x obj", 0},          {"12 4 %c\nobj", 4},    {"12\t4\fobj", 4},
    };
    for (const auto& [text, generation] : cases) EXPECT_EQ(PDFWriter::HeaderGeneration(text), generation) << text;
}

TEST(Writer, TrailerEntries) {
    // No information dictionary, or one the table lacks (3 is free): no /Info entry, never
    // "0 0 R", which names no object.
    auto noInfo = FiveWithAGap();
    noInfo->infoObjID = 0;
    EXPECT_NE(Written(*noInfo).find("\r/Root 1 0 R\r>>\r"), std::string::npos);
    auto missingInfo = FiveWithAGap();
    missingInfo->infoObjID = 3;
    EXPECT_EQ(Written(*missingInfo).find("/Info"), std::string::npos);

    auto withId = FiveWithAGap("%PDF-1.4\n", " /ID [<0A><0B>]");
    EXPECT_NE(Written(*withId).find("\r/ID [<0A><0B>]\r>>\r"), std::string::npos);
    EXPECT_EQ(Written(*noInfo).find("/ID"), std::string::npos);

    // An identifier given by reference stays one, with its object's generation; one naming a
    // free number is left out, as a reference to nothing.
    auto idByRef = FiveWithAGap("%PDF-1.4\n", " /ID 5 0 R");
    EXPECT_EQ(idByRef->fileIDArray, "5 0 R");
    EXPECT_NE(Written(*idByRef).find("\r/ID 5 0 R\r>>\r"), std::string::npos);
    EXPECT_EQ(Written(*FiveWithAGap("%PDF-1.4\n", " /ID 3 0 R")).find("/ID"), std::string::npos);

    // An information dictionary written in the trailer is kept there.
    TestPdf directInfo;
    directInfo.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    directInfo.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    directInfo.Section("/Root 1 0 R /Info << /Title (Direct) >>");
    auto withDirectInfo = PDFEditor::FromBytes(directInfo.Bytes());
    ASSERT_TRUE(withDirectInfo->fileOK);
    EXPECT_EQ(withDirectInfo->infoObjID, 0);
    EXPECT_EQ(withDirectInfo->infoDict, "<< /Title (Direct) >>");
    EXPECT_NE(Written(*withDirectInfo).find("\r/Info << /Title (Direct) >>\r"), std::string::npos);

    auto byRef = FiveWithAGap("%PDF-1.4\n", " /Encrypt 4 0 R");
    EXPECT_NE(Written(*byRef).find("\r/Encrypt 4 0 R\r"), std::string::npos);
    auto direct = FiveWithAGap("%PDF-1.4\n", " /Encrypt << /Filter /Standard >>");
    EXPECT_NE(Written(*direct).find("\r/Encrypt << /Filter /Standard >>\r"), std::string::npos);
    // No other key of the source trailer, /Prev in particular, is carried over.
    EXPECT_EQ(Written(*direct).find("/Prev"), std::string::npos);
}

// Keys the program has no use for are the document's: written back as they stand, after the
// program's own. Those the writer writes itself, and values that would cut the trailer, are not.
TEST(Writer, TrailerKeysTheProgramDoesNotKnowAreKept) {
    const struct {
        const char* name;
        const char* trailer;  // after "/Root 1 0 R /Info 5 0 R"
        const char* written;  // between the writer's own entries and ">>"
    } cases[] = {
        {"a string, an array and a reference", " /Custom (x) /Other [1 (a]b) <<>>] /Ref 4 0 R",
         "/Custom (x)\r/Other [1 (a]b) <<>>]\r/Ref 4 0 R\r"},
        {"a dictionary with a comment in the trailer", " % note\r/Custom << /A (>>) >>", "/Custom << /A (>>) >>\r"},
        {"a key given twice: the last, in the first one's place", " /Custom 1 /DocChecksum /AB12 /Custom 2",
         "/Custom 2\r/DocChecksum /AB12\r"},
        {"a key given twice, spelled otherwise: the last as it is spelled", " /Custom#20Key 1 /Custom#20K#65y 2",
         "/Custom#20K#65y 2\r"},
        {"an escaped key kept as written", " /Custom#20Key true", "/Custom#20Key true\r"},
        {"the writer's own keys, escaped or not, are not repeated", " /Si#7ae 99 /Ro#6ft 1 0 R", ""},
        {"values that are no PDF values are left out", " /Brace { /Hex <abqd> /Word inf /Good [ 1 ]", "/Good [ 1 ]\r"},
        {"a key without a value is left out", " /Lone", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = FiveWithAGap("%PDF-1.4\n", c.trailer);
        ASSERT_TRUE(doc->fileOK);
        const std::string written = Written(*doc);
        EXPECT_NE(written.find(std::string("\r/Root 1 0 R\r/Info 5 0 R\r") + c.written + ">>\rstartxref\r"), std::string::npos)
            << written.substr(written.find("trailer"));
    }
}

TEST(Writer, HeaderVersion) {
    struct Case {
        const char* source;
        bool setFlag13;
        const char* written;
    };
    for (const Case& c : {Case{"%PDF-1.3\n", false, "%PDF-1.3\r"}, Case{"%PDF-1.2\n", true, "%PDF-1.3\r"},
                          Case{"%PDF-1.4\n", true, "%PDF-1.4\r"}, Case{"%PDF-1.0\n", false, "%PDF-1.2\r"},
                          Case{"%PDF-1.1\n", false, "%PDF-1.2\r"}, Case{"%PDF-1.2\n", false, "%PDF-1.2\r"},
                          // Never lower than the source's own version.
                          Case{"%PDF-1.5\n", false, "%PDF-1.5\r"}, Case{"%PDF-1.7\n", true, "%PDF-1.7\r"},
                          Case{"%PDF-2.0\n", false, "%PDF-2.0\r"}}) {
        auto doc = FiveWithAGap(c.source);
        ASSERT_TRUE(doc->fileOK) << c.source;
        if (c.setFlag13) doc->flag13 = true;
        EXPECT_EQ(Written(*doc).substr(0, 9), c.written) << c.source;
    }
}

TEST(Writer, EntriesCarryGenerationsAndPointAtObjects) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 3 R >>", 4);
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>", 3);
    pdf.Object(3, "<< /Title (t) >>", 1);
    pdf.Section("/Root 1 4 R /Info 3 1 R");
    auto doc = PDFEditor::FromBytes(pdf.Bytes());
    ASSERT_TRUE(doc->fileOK);
    const int added = doc->AddObject("(new)");
    doc->UpdateObject(3, "3 7 obj << /Title (u) >> endobj");
    const std::string out = Written(*doc);
    const std::size_t xref = std::stoul(out.substr(out.rfind("startxref\r") + 10));
    ASSERT_EQ(out.compare(xref, 5, "xref\r"), 0);
    const std::size_t table = out.find("0000000000 65535 f \r", xref) + 20;
    const int generations[] = {4, 3, 7, 0};
    for (int n = 1; n <= added; ++n) {
        const std::string e = out.substr(table + 20 * (n - 1), 20);
        const std::size_t offset = std::stoul(e.substr(0, 10));
        EXPECT_EQ(std::stoi(e.substr(11, 5)), generations[n - 1]) << n;
        EXPECT_EQ(out.compare(offset, std::to_string(n).size() + 1, std::to_string(n) + " "), 0) << n;
    }
    EXPECT_NE(out.find("\r/Root 1 4 R\r/Info 3 7 R\r"), std::string::npos);
    EXPECT_NE(out.find("4 0 obj\r(new)\rendobj\r"), std::string::npos);
}

class RecordingBar : public PDFProgressSink {
public:
    RecordingBar(int value, int maximum) : value_(value), maximum_(maximum) {}
    int Value() const override { return value_; }
    int Maximum() const override { return maximum_; }
    void SetValue(int value) override {
        value_ = value;
        values.push_back(value);
    }
    std::vector<int> values;

private:
    int value_;
    int maximum_;
};

TEST(Writer, ProgressValues) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    for (int n = 3; n <= 30; ++n) pdf.Object(n, "0");
    pdf.Section("/Root 1 0 R");
    auto doc = PDFEditor::FromBytes(pdf.Bytes());
    ASSERT_EQ(doc->objectCount, 30);
    RecordingBar bar(40, 100);
    Written(*doc, &bar);
    std::vector<int> expected;
    for (int n = 1; n <= 30; ++n) expected.push_back(40 + n * 2);
    EXPECT_EQ(bar.values, expected);

    // Truncated, and without the 32-bit wrap of the product on a large range.
    RecordingBar wide(0, 1000000000);
    Written(*doc, &wide);
    EXPECT_EQ(wide.values.front(), 33333333);
    EXPECT_EQ(wide.values.back(), 1000000000);
}

TEST(Writer, RefusesAClosedDocument) {
    auto doc = FiveWithAGap();
    doc->ClosePDF();
    auto out = fw::BinaryStream::InMemory();
    EXPECT_FALSE(doc->WritePDFTo(*out, nullptr));
    EXPECT_FALSE(doc->WritePDF(nullptr, nullptr));
}

TEST(Writer, LargeStreamsAreCopiedWhole) {
    // Stream data well past the reading window, with "endobj" and unbalanced brackets inside it.
    std::string data;
    for (int i = 0; i < 300000; ++i) data.push_back(static_cast<char>("(<[endobj)>]\\\r\n\0x"[i % 17]));
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Object(3, "<< /Length 4 0 R >>\nstream\n" + data + "\nendstream");
    pdf.Object(4, std::to_string(data.size()));
    pdf.Section("/Root 1 0 R");
    auto doc = PDFEditor::FromBytes(pdf.Bytes());
    ASSERT_TRUE(doc->fileOK);
    const std::string object = doc->GetObject(3);
    EXPECT_EQ(object, "3 0 obj\n<< /Length 4 0 R >>\nstream\n" + data + "\nendstream\nendobj\n");
    const std::string out = Written(*doc);
    EXPECT_NE(out.find(object), std::string::npos);
}

// Every page edited, and an object added, in a store that keeps almost nothing in memory: the
// edits read back and the bytes written are those of a store that keeps them all, the spilled
// texts interleaved with objects copied from the source, in number order.
TEST(Writer, SpilledEditsWriteTheSameBytes) {
    constexpr int kPages = 3000;
    auto edit = [](PDFEditor& doc) {
        for (int n = 3; n < 3 + kPages; n += (n % 5 == 0 ? 2 : 1)) {
            const std::string page = doc.GetObject(n);
            ASSERT_TRUE(doc.UpdateObject(n, page.substr(0, page.find(">>")) + "/Rotate 90 /Pad (" + std::string(static_cast<std::size_t>(n % 400), 'p') + ") >>\rendobj"));
        }
        ASSERT_NE(doc.AddObject("<< /Producer (spilled) >>"), 0);
        ASSERT_TRUE(doc.UpdateObject(4, "4 0 obj\r<< /Type /Page /Parent 2 0 R /Rotate 180 >>\rendobj"));
    };
    const std::string source = TestPdf::Simple(kPages);
    auto kept = PDFEditor::FromBytes(source);
    edit(*kept);
    const std::string expected = Written(*kept);
    const test::ScratchFolder folder;
    const test::SpillSettings spill(4096, folder.Path());
    auto spilled = PDFEditor::FromBytes(source);
    edit(*spilled);
    EXPECT_EQ(spilled->GetObject(kPages), kept->GetObject(kPages));
    EXPECT_EQ(spilled->GetObject(4), kept->GetObject(4));
    EXPECT_TRUE(Written(*spilled) == expected);  // not printed: a few hundred kilobytes
    EXPECT_EQ(spilled->GetPageCount(), kPages);
    spilled->ClosePDF();
    EXPECT_TRUE(spilled->updatedObjs.empty());
}

// A spill that fails: the update that needed it fails and leaves the object as it was, an added
// object is not added; edits lost with a buffer that could not be written fail the write.
TEST(Writer, AFailedSpillFailsTheEditOrTheWrite) {
    const std::string source = TestPdf::Simple(2000);
    {
        const test::SpillSettings spill(4096, "/nonexistent-quillark-folder");
        auto doc = PDFEditor::FromBytes(source);
        int n = 3;
        while (n < 2003 && doc->UpdateObject(n, "x")) ++n;
        ASSERT_LT(n, 2003);
        EXPECT_FALSE(doc->updateFlag[static_cast<std::size_t>(n)]);
        EXPECT_EQ(doc->GetObject(n).rfind(std::to_string(n) + " 0 obj", 0), 0u);
        const int count = doc->GetObjectCount();
        EXPECT_EQ(doc->AddObject(std::string(5000, ' ')), 0);
        EXPECT_EQ(doc->GetObjectCount(), count);
    }
    {
        const test::ScratchFolder folder;
        const test::SpillSettings spill(4096, folder.Path());
        auto doc = PDFEditor::FromBytes(source);
        {
            const test::FileSizeLimit full(300 * 1024);
            for (int n = 3; n < 2003; ++n) ASSERT_TRUE(doc->UpdateObject(n, std::string(200, 'x')));
        }
        // The texts written stay readable; those of the unwritten buffer cannot be written.
        auto out = fw::BinaryStream::InMemory();
        {
            const test::FileSizeLimit full(300 * 1024);
            ASSERT_FALSE(doc->UpdateObject(3, std::string(300 * 1024, 'y')));
        }
        EXPECT_FALSE(doc->WritePDFTo(*out, nullptr));
    }
}

// ---- Files ----

class WriterFiles : public testing::Test {
protected:
    void SetUp() override {
        fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
        char pattern[] = "/tmp/quillark-writer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fw::Ref<fw::FolderItem> Item(const std::string& name) { return fw::FolderItem::FromPosixPath((dir_ / name).string()); }
    fw::Ref<fw::FolderItem> Put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return Item(name);
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::string Run(const std::string& command) {
        std::string output;
        if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
            pclose(pipe);
        }
        return output;
    }

    fs::path dir_;
};

TEST_F(WriterFiles, ToADestination) {
    const std::string source = TestPdf::Simple(2);
    PDFEditor doc(Put("in.pdf", source));
    ASSERT_TRUE(doc.fileOK);
    std::string catalog = doc.GetObject(1);
    ASSERT_TRUE(doc.SetDictValue(catalog, "/PageMode", "/UseOutlines"));
    doc.UpdateObject(1, catalog);
    const int info = doc.AddObject("<< /Title " + doc.MakePDFString("Caf\xC3\xA9") + " >>");
    doc.infoObjID = info;
    ASSERT_TRUE(doc.WritePDF(Item("out.pdf"), nullptr));
    EXPECT_EQ(Read("in.pdf"), source);  // the source is untouched
    const std::string check = Run("qpdf --check " + (dir_ / "out.pdf").string());
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    const std::string info_ = Run("pdfinfo " + (dir_ / "out.pdf").string());
    EXPECT_NE(info_.find("Caf\xC3\xA9"), std::string::npos) << info_;
    EXPECT_NE(info_.find("Pages:           2\n"), std::string::npos) << info_;
    // The document still describes its source and can be written again.
    EXPECT_TRUE(doc.fileOK);
    EXPECT_TRUE(doc.WritePDF(Item("again.pdf"), nullptr));
    EXPECT_EQ(Read("out.pdf"), Read("again.pdf"));
}

TEST_F(WriterFiles, InPlace) {
    PDFEditor doc(Put("doc.pdf", TestPdf::Simple(3)));
    ASSERT_TRUE(doc.fileOK);
    std::string page = doc.GetObject(4);
    doc.SetDictValue(page, "/Rotate", "90");
    doc.UpdateObject(4, page);
    const std::string before3 = doc.GetObject(3);
    ASSERT_TRUE(doc.WritePDF(nullptr, nullptr));
    const std::string written = Read("doc.pdf");
    EXPECT_EQ(written.substr(0, 9), "%PDF-1.4\r");
    EXPECT_TRUE(doc.fileOK);
    // The tables now describe the new file: objects read from it, and it can be written again.
    EXPECT_EQ(doc.xrefstart, static_cast<std::int64_t>(written.rfind("xref\r0 ")));
    EXPECT_EQ(written.compare(static_cast<std::size_t>(doc.xrefoffset[3]), 8, "3 0 obj\n"), 0);
    EXPECT_EQ(doc.GetObject(3), before3);
    EXPECT_NE(doc.GetObject(4).find("/Rotate 90"), std::string::npos);
    ASSERT_TRUE(doc.WritePDF(nullptr, nullptr));
    EXPECT_EQ(Read("doc.pdf"), written);
    EXPECT_EQ(fs::directory_iterator(dir_)->path().filename(), "doc.pdf");  // no temporary file left
    const std::string check = Run("qpdf --check " + (dir_ / "doc.pdf").string());
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
}

TEST_F(WriterFiles, DestinationCannotBeCreated) {
    PDFEditor doc(Put("in.pdf", TestPdf::Simple()));
    const std::string header = doc.PDFheader;
    EXPECT_FALSE(doc.WritePDF(fw::FolderItem::FromPosixPath((dir_ / "missing" / "out.pdf").string()), nullptr));
    EXPECT_EQ(doc.PDFheader, header);
    EXPECT_TRUE(doc.fileOK);
}

// Writes fail once a file passes `limit` bytes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

TEST_F(WriterFiles, FailedWriteReturnsFalseAndLeavesNothing) {
    std::string big = "<< /Type /Catalog /Pages 2 0 R /Pad (" + std::string(400000, 'x') + ") >>";
    TestPdf pdf;
    pdf.Object(1, big);
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Section("/Root 1 0 R");
    const std::string source = pdf.Bytes();
    PDFEditor doc(Put("in.pdf", source));
    ASSERT_TRUE(doc.fileOK);
    {
        FileSizeLimit limit(100000);
        EXPECT_FALSE(doc.WritePDF(Item("out.pdf"), nullptr));
        EXPECT_FALSE(doc.WritePDF(nullptr, nullptr));
    }
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
    EXPECT_EQ(Read("in.pdf"), source);  // in place: the source is never lost
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_TRUE(doc.fileOK);
    EXPECT_TRUE(doc.WritePDF(Item("out.pdf"), nullptr));
}

TEST_F(WriterFiles, RefusedWriteReplacesNothing) {
    // The table points object 3 into the middle of object 2: the writer refuses part way through,
    // with no stream error. Neither the source (in place) nor an existing destination may be
    // replaced by the part written so far.
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Entry(3, pdf.OffsetOf(2) + 4);
    pdf.Section("/Root 1 0 R");
    const std::string source = pdf.Bytes();
    PDFEditor doc(Put("in.pdf", source));
    ASSERT_TRUE(doc.fileOK);
    Put("old.pdf", "previous output");
    EXPECT_FALSE(doc.WritePDF(nullptr, nullptr));
    EXPECT_FALSE(doc.WritePDF(Item("old.pdf"), nullptr));
    EXPECT_FALSE(doc.WritePDF(Item("new.pdf"), nullptr));
    EXPECT_EQ(Read("in.pdf"), source);
    EXPECT_EQ(Read("old.pdf"), "previous output");
    EXPECT_FALSE(fs::exists(dir_ / "new.pdf"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    EXPECT_TRUE(doc.fileOK);
    // The first object the copy cannot find whole: 2, whose bytes end where 3 is said to begin.
    EXPECT_EQ(doc.damagedObject, 2);
}

// What the write adds or changes is read back before the file counts: an edited object whose
// value is cut, or a trailer that a value of the source's own trailer cuts, fails the write, which
// replaces nothing and says why.
TEST_F(WriterFiles, WhatDoesNotReadBackReplacesNothing) {
    const struct {
        const char* name;
        const char* trailer;
        const char* edit;  // object 1's new text, when not empty
        const char* problem;
    } cases[] = {
        {"an edited object whose string does not close", "/Root 1 0 R",
         "1 0 obj\r<< /Type /Catalog /Pages 2 0 R /Title (open >>\rendobj\r",
         "object 1 does not read back whole: a string does not close"},
        {"an edited object that names another number", "/Root 1 0 R", "3 0 obj\r<< /Type /Catalog /Pages 2 0 R >>\rendobj\r",
         "object 1 does not read back whole: it does not begin \"1 0 obj\""},
        // (A string that does not close leaves the source's trailer open: that file is not opened.)
        {"an information dictionary in the trailer that holds what is no value",
         "/Root 1 0 R /Info << /Title (t) /Brace { >>", "", "the trailer does not read back whole: a stray \"{"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
        pdf.Section(c.trailer);
        const std::string source = pdf.Bytes();
        PDFEditor doc(Put("in.pdf", source));
        ASSERT_TRUE(doc.fileOK);
        if (*c.edit) {
            ASSERT_TRUE(doc.UpdateObject(1, c.edit));
        }
        Put("old.pdf", "previous output");
        EXPECT_FALSE(doc.WritePDF(nullptr, nullptr));
        EXPECT_FALSE(doc.WritePDF(Item("old.pdf"), nullptr));
        EXPECT_FALSE(doc.WritePDF(Item("new.pdf"), nullptr));
        EXPECT_EQ(doc.readBackProblem.substr(0, std::string(c.problem).size()), c.problem) << doc.readBackProblem;
        EXPECT_EQ(doc.damagedObject, 0);
        EXPECT_EQ(doc.writeErrorCode, 0);
        EXPECT_EQ(Read("in.pdf"), source);
        EXPECT_EQ(Read("old.pdf"), "previous output");
        EXPECT_FALSE(fs::exists(dir_ / "new.pdf"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
        fs::remove(dir_ / "old.pdf");
    }
}

// A text read back where it was made (a page edited on a worker thread) is not read again by the
// writer, but the same object edited again afterwards is: the later text is the one written.
TEST_F(WriterFiles, AnObjectEditedAgainAfterItsReadBackIsReadBackAgain) {
    TestPdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Section("/Root 1 0 R");
    PDFEditor doc(Put("in.pdf", pdf.Bytes()));
    ASSERT_TRUE(doc.fileOK);
    const std::string whole = "1 0 obj\r<< /Type /Catalog /Pages 2 0 R /Title (a) >>\rendobj\r";
    auto bytes = std::make_unique<char[]>(whole.size());
    std::memcpy(bytes.get(), whole.data(), whole.size());
    const auto adopted = doc.updatedObjs.Adopt(bytes, whole.size(), whole.size());
    ASSERT_TRUE(adopted.has_value());
    ASSERT_TRUE(doc.UpdateObject(1, *adopted, 0, whole.size(), PDFEditor::ReadBack::Done));
    ASSERT_TRUE(doc.WritePDF(Item("first.pdf"), nullptr));

    ASSERT_TRUE(doc.UpdateObject(1, "1 0 obj\r<< /Type /Catalog /Pages 2 0 R /Title (open >>\rendobj\r"));
    EXPECT_FALSE(doc.WritePDF(Item("second.pdf"), nullptr));
    EXPECT_EQ(doc.readBackProblem.rfind("object 1 does not read back whole: a string does not close", 0), 0u)
        << doc.readBackProblem;
    EXPECT_FALSE(fs::exists(dir_ / "second.pdf"));
}

TEST_F(WriterFiles, SourceThatShrinksAfterOpeningFailsTheWrite) {
    // Larger than what the reading at opening holds, so that the write reads the file again; the
    // larger one's objects are written in pieces as they are copied, and the cut at three
    // quarters comes after the first piece is written.
    for (const std::size_t pad : {50000u, 400000u}) {
        TestPdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
        for (int n = 4; n <= 20; ++n) pdf.Object(n, "<< /Pad (" + std::string(pad, 'x') + ") >>");
        pdf.Section("/Root 1 0 R");
        const std::string source = pdf.Bytes();
        // Objects read before are copied as found then: the write still finds the bytes gone.
        for (const bool readFirst : {false, true}) {
            for (const std::size_t keep : {source.size() / 2, source.size() / 4 * 3, std::size_t{0}}) {
                SCOPED_TRACE(pad);
                SCOPED_TRACE(keep);
                SCOPED_TRACE(readFirst);
                PDFEditor doc(Put("in.pdf", source));
                ASSERT_TRUE(doc.fileOK);
                if (readFirst) {
                    for (int n = 1; n <= 20; ++n) ASSERT_FALSE(doc.GetObject(n).empty());
                }
                Put("old.pdf", "previous output");
                fs::resize_file(dir_ / "in.pdf", keep);
                const std::string cut = Read("in.pdf");
                EXPECT_FALSE(doc.WritePDF(Item("old.pdf"), nullptr));
                EXPECT_FALSE(doc.WritePDF(Item("new.pdf"), nullptr));
                EXPECT_FALSE(doc.WritePDF(nullptr, nullptr));
                EXPECT_EQ(Read("old.pdf"), "previous output");
                EXPECT_FALSE(fs::exists(dir_ / "new.pdf"));
                EXPECT_EQ(Read("in.pdf"), cut);
            }
        }
    }
}

TEST_F(WriterFiles, MemoryDocumentCannotBeWrittenInPlace) {
    auto doc = PDFEditor::FromBytes(TestPdf::Simple());
    ASSERT_TRUE(doc->fileOK);
    EXPECT_FALSE(doc->WritePDF(nullptr, nullptr));
}

}  // namespace
}  // namespace quillark
