// Fuzz entry point of opening a document from bytes: any file must open or be refused without a
// crash or a hang, and a document that opens must take an edit and be written out.
#include <array>
#include <string>

#include "framework/files/BinaryStream.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFResolver.h"
#include "support/FuzzRegistry.h"

QUILLARK_FUZZ_TARGET(PdfOpenFuzz) {
    using quillark::PDFEditor;
    auto doc = PDFEditor::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!doc->fileOK) return 0;
    for (int n = 1; n <= doc->objectCount && n <= 2000; ++n) doc->GetObjectType(n);
    // Every page's media box, as the page steps read it: followed through any references.
    quillark::PDFResolver values(doc.get());
    for (int page : doc->pagelist) {
        std::string text = doc->GetObject(page);
        std::string held;
        std::array<std::string, 4> sides;
        values.Rectangle(values.Get(text, "/MediaBox", held), sides);
        if (PDFEditor::SetDictValue(text, "/Rotate", "90")) doc->UpdateObject(page, text);
        doc->GetDictValue(text, "/MediaBox");
    }
    std::string catalog = doc->GetObject(doc->rootObjID);
    PDFEditor::SetDictValue(catalog, "/PageMode", "/UseOutlines");
    doc->UpdateObject(doc->rootObjID, catalog);
    doc->infoObjID = doc->AddObject("<< /Title " + PDFEditor::MakePDFString("Fuzz \xC3\xA9") + " >>");
    auto out = fw::BinaryStream::InMemory();
    doc->WritePDFTo(*out, nullptr);
    PDFEditor::FromBytes(out->Bytes());
    doc->ClosePDF();
    return 0;
}
