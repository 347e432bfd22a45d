// Whole-process benchmark of the PDF engine: for each input, open it, set /Title and /Author of its
// information dictionary (adding one when it has none), and write the new file into OUTDIR under
// the input's name. One process for all inputs; the exit status is 1 when any file failed.
//   quillark-bench-setinfo TITLE AUTHOR OUTDIR IN.pdf...
#include <cstdio>
#include <string>

#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"
#include "framework/files/FolderItem.h"
#include "pdf/PDFEditor.h"

namespace {

bool SetInfo(const std::string& input, const std::string& outputFolder, const std::string& title,
             const std::string& author) {
    using quillark::PDFEditor;
    PDFEditor doc(fw::FolderItem::FromPosixPath(input));
    if (!doc.fileOK) return false;
    const std::string titleText = PDFEditor::MakePDFString(title);
    const std::string authorText = PDFEditor::MakePDFString(author);
    std::string info = doc.infoObjID > 0 ? doc.GetObject(doc.infoObjID) : std::string();
    if (!info.empty() && PDFEditor::SetDictValue(info, "/Title", titleText) &&
        PDFEditor::SetDictValue(info, "/Author", authorText)) {
        doc.UpdateObject(doc.infoObjID, info);
    } else {
        doc.infoObjID = doc.AddObject("<< /Title " + titleText + " /Author " + authorText + " >>");
    }
    const std::size_t slash = input.find_last_of('/');
    const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const bool written = doc.WritePDF(fw::FolderItem::FromPosixPath(outputFolder + "/" + name), nullptr);
    doc.ClosePDF();
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TITLE AUTHOR OUTDIR IN.pdf...\n", argv[0]);
        return 2;
    }
    fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO"));
    int failed = 0;
    for (int i = 4; i < argc; ++i) {
        if (!SetInfo(argv[i], argv[3], argv[1], argv[2])) {
            std::fprintf(stderr, "failed: %s\n", argv[i]);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
