// The information step: the rows of the information list written into the document's
// information dictionary, edited in place or added as a new object.
#include "jobs/PDFProcessor.h"

#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFTextString.h"

namespace quillark {
namespace {

struct InfoRow {
    fw::String key;    // the label less its ":"
    fw::String value;  // as typed
    fw::String type;   // "s", "d", "#", "n" or "b"
};

bool IsTextType(std::string_view type) { return type == "s" || type == "d"; }

}  // namespace

bool PDFProcessor::ProcessInfoDict() {
    fw::Listbox& info = List("ListBox1");
    std::vector<InfoRow> rows;
    rows.reserve(static_cast<std::size_t>(info.ListCount()));
    bool anyValue = false;
    for (int row = 0; row < info.ListCount(); ++row) {
        InfoRow& entry = rows.emplace_back(InfoRow{info.Cell(row, 0), info.Cell(row, 1), info.Cell(row, 2)});
        if (!entry.key.empty()) entry.key.pop_back();
        if (!entry.value.empty()) anyValue = true;
        fw::Yield();
    }
    if (!anyValue) return true;
    if (lmfo->encrypted) {
        LogJob("file encrypted; can't modify info dictionary");
        return true;
    }

    // The PDF text of a row's value, or "" when the value is not the token its type needs;
    // `expanded` receives the value with its codes replaced.
    auto pdfValue = [this](const InfoRow& row, fw::String& expanded) -> fw::String {
        expanded = EvaluateString(row.value, row.key);
        if (IsTextType(row.type)) return PDFTextString::MakePDFString(expanded);
        if (Ending()) return {};  // its expression failed, and said so
        const fw::String token = fw::Trim(expanded);
        bool valid = false;
        std::string_view needs;
        if (row.type == "n") {
            valid = PdfToken::IsName(token);
            needs = "a name";
        } else if (row.type == "b") {
            valid = PdfToken::IsBoolean(token);
            needs = "true or false";
        } else {
            valid = PdfToken::IsNumber(token);
            needs = "a number";
        }
        if (valid) return token;
        LogJob("info key " + row.key + ": \"" + expanded + "\" is not " + fw::String(needs) + "; not written.");
        return {};
    };

    // A dictionary written in the trailer itself is edited there.
    const bool inTrailer = lmfo->infoObjID == 0 && !lmfo->infoDict.empty();
    fw::String existing = InformationDictionary();
    // Nor is an object that anything but a trailer names (a page's shared transition, an
    // annotation's dictionary): its users would read the entries written into it. One sweep of
    // the file's bytes, only when the entries would go into such an object.
    if (!existing.empty() && !inTrailer && lmfo->SourceRefersTo(lmfo->infoObjID, "/Info")) existing.clear();
    // A trailer naming a missing object gets a new dictionary, as a document without one does;
    // one naming another object too, which keeps its text.
    if (existing.empty() && lmfo->infoObjID != 0 && !lmfo->GetObject(lmfo->infoObjID).empty())
        LogJob("the trailer's /Info is not an information dictionary; a new one was added.");
    if (!existing.empty()) {
        std::vector<std::pair<fw::String, fw::String>> entries;
        fw::String expanded;
        for (const InfoRow& row : rows) {
            if (!row.value.empty()) {
                fw::String value = pdfValue(row, expanded);
                if (!value.empty()) entries.emplace_back(PdfToken::NameFromText(row.key), std::move(value));
            }
            fw::Yield();
        }
        for (const auto& [key, value] : entries) {
            if (!PDFEditor::SetDictValue(existing, key, value)) {
                LogJob("could not update the info dictionary in this file (terminal).");
                return false;
            }
            fw::Yield();
        }
        if (inTrailer) {
            lmfo->infoDict = std::move(existing);
            return true;
        }
        if (lmfo->UpdateObject(lmfo->infoObjID, existing)) return true;
        LogJob("could not update the info dictionary in this file (terminal).");
        return false;
    }

    fw::String dict;
    dict.reserve(256);  // a usual dictionary in one allocation
    dict += "<<";
    fw::String expanded;
    for (const InfoRow& row : rows) {
        if (!row.value.empty()) {
            const fw::String value = pdfValue(row, expanded);
            if (!value.empty()) {
                PdfToken::AppendNameFromText(dict, row.key);
                dict += ' ';
                dict += value;
                dict += '\r';
                if (row.type == "s") {
                    // The later rows' title, author and subject codes see the new values.
                    if (fw::Equals(row.key, "Title")) vartitle = std::move(expanded);
                    else if (fw::Equals(row.key, "Author")) varauthor = std::move(expanded);
                    else if (fw::Equals(row.key, "Subject")) varsubject = std::move(expanded);
                }
            }
        }
        fw::Yield();
        if (Ending()) break;
    }
    dict += ">>";
    const int added = lmfo->AddObject(dict);
    if (added == 0) {
        if (!Ending()) LogAddFailure("the info dictionary");
        return false;
    }
    lmfo->infoObjID = added;
    return !Ending();
}

fw::String PDFProcessor::InformationDictionary() {
    if (lmfo->infoObjID == 0) return lmfo->infoDict;
    const int n = lmfo->infoObjID;
    fw::String text = lmfo->GetObject(n);
    // A dictionary object, not a stream's: nothing but "endobj" after it.
    const int body = PDFEditor::FindTokenAfter(1, text, "obj");
    if (body == 0) return {};
    const PDFLexer::Span dict = PDFLexer::Scan(text, static_cast<std::size_t>(body) - 1);
    if (dict.kind != PDFLexer::Kind::Dictionary) return {};
    const PDFLexer::Span next = PDFLexer::Scan(text, dict.next);
    if (next.kind != PDFLexer::Kind::End && !PDFLexer::KeywordEquals(next.Raw(text), "endobj")) return {};
    if (n == lmfo->rootObjID) return {};
    // An information dictionary has neither: a typed object (a page, a font, a transition, an
    // annotation) is another thing the trailer points at.
    if (!PDFEditor::GetDictValue(text, "/Type").empty() || !PDFEditor::GetDictValue(text, "/Subtype").empty())
        return {};
    // Nor does the catalog name it, as it names its page tree, viewer preferences or page labels.
    bool named = false;
    PDFReferenceScan::ForEach(lmfo->GetObject(lmfo->rootObjID), [&](int number) { named = named || number == n; });
    if (named) return {};
    return text;
}

}  // namespace quillark
