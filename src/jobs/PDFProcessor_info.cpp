// The information step: the rows of the information list written into the document's
// information dictionary, edited in place or added as a new object.
#include "jobs/PDFProcessor.h"

#include <algorithm>
#include <array>

#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFReferenceTokens.h"
#include "pdf/PDFResolver.h"
#include "pdf/PDFTextString.h"
#include "pdf/PDFValueReader.h"

namespace quillark {
namespace {

struct InfoRow {
    fw::String key;    // the label less its ":"
    fw::String value;  // as typed
    fw::String type;   // "s", "d", "#", "n" or "b"
};

bool IsTextType(std::string_view type) { return type == "s" || type == "d"; }

bool HoldsInformationEntry(std::string_view dict) {
    static constexpr std::array<std::string_view, 9> kKeys{
        "/Title", "/Author", "/Subject", "/Keywords", "/Creator", "/Producer", "/CreationDate", "/ModDate", "/Trapped"};
    std::array<std::size_t, kKeys.size()> after{};
    PDFValueReader::AfterKeys(dict, kKeys, after);
    return std::any_of(after.begin(), after.end(), [](std::size_t at) { return at != PDFDictEntries::npos; });
}

// Whether the document uses object n as a page, a node of its page tree or an annotation.
bool UsedAsSomethingElse(PDFEditor& doc, int n, std::string_view type) {
    if (PDFDictEntries::SameName(type, "/Annot") || doc.IsPageTreeNode(n)) return true;
    if (std::find(doc.pagelist.begin(), doc.pagelist.end(), n) != doc.pagelist.end()) return true;
    // An annotation need not say what it is: a page's /Annots lists it. The pages are read only
    // when some object names it at all, which the step's one sweep of the file tells anyway.
    if (!doc.SourceRefersTo(n)) return false;
    for (const int page : doc.pagelist) {
        if (page <= 0) continue;
        bool listed = false;
        PDFReferenceTokens::ForEach(doc.GetDerefDictValue(doc.GetObject(page), "/Annots"),
                                    [&](int number) { listed = listed || number == n; });
        if (listed) return true;
        fw::Yield();
    }
    return false;
}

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
    InfoDictionary found = InformationDictionary();
    // Nor is an object that another object names (a page's shared transition, an annotation's
    // dictionary) written into: its users would read the entries written into it. It keeps its
    // text, and a new dictionary starts with its entries, so that none is lost. One sweep of the
    // file's objects, only when the entries would go into such an object.
    if (found.kind == InfoKind::Own && !inTrailer && lmfo->SourceRefersTo(lmfo->infoObjID)) {
        found.kind = InfoKind::Shared;
        LogJob("the trailer's /Info is used by other objects too; a new one with its entries was added.");
    }
    if (found.kind == InfoKind::Unreadable) {
        found.kind = InfoKind::Shared;
        LogJob("the trailer's /Info is followed by other text in its object; a new one with its entries was added.");
    }
    // A trailer naming a missing object gets a new dictionary, as a document without one does;
    // one naming another object too, which keeps its text.
    if (found.kind == InfoKind::Other && lmfo->infoObjID != 0 && !lmfo->GetObject(lmfo->infoObjID).empty())
        LogJob("the trailer's /Info is not an information dictionary; a new one was added.");
    if (found.kind == InfoKind::Own) {
        fw::String existing = std::move(found.dict);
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
        if (lmfo->UpdateObject(lmfo->infoObjID, found.before + existing + found.after)) return true;
        LogJob("could not update the info dictionary in this file (terminal).");
        return false;
    }

    // A new dictionary: the entries of a shared one it replaces, then the rows'.
    std::vector<std::pair<fw::String, fw::String>> entries;
    fw::String expanded;
    for (const InfoRow& row : rows) {
        if (!row.value.empty()) {
            fw::String value = pdfValue(row, expanded);
            if (!value.empty()) {
                entries.emplace_back(row.key, std::move(value));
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
    fw::String dict;
    if (found.kind == InfoKind::Shared) {
        dict = std::move(found.dict);
        for (const auto& [key, value] : entries) {
            if (!PDFEditor::SetDictValue(dict, PdfToken::NameFromText(key), value)) {
                LogJob("could not update the info dictionary in this file (terminal).");
                return false;
            }
        }
    } else {
        dict.reserve(256);  // a usual dictionary in one allocation
        dict += "<<";
        for (const auto& [key, value] : entries) {
            PdfToken::AppendNameFromText(dict, key);
            dict += ' ';
            dict += value;
            dict += '\r';
        }
        dict += ">>";
    }
    const int added = lmfo->AddObject(dict);
    if (added == 0) {
        if (!Ending()) LogAddFailure("the info dictionary");
        return false;
    }
    lmfo->infoObjID = added;
    return !Ending();
}

PDFProcessor::InfoDictionary PDFProcessor::InformationDictionary() {
    if (lmfo->infoObjID == 0) return {lmfo->infoDict.empty() ? InfoKind::Other : InfoKind::Own, {}, lmfo->infoDict, {}};
    const int n = lmfo->infoObjID;
    if (n == lmfo->rootObjID) return {};
    const fw::String text = lmfo->GetObject(n);
    // "n g obj", a dictionary, and "endobj" after it (a stream's dictionary is another thing's);
    // comments are white space between them.
    std::size_t at = 0;
    auto next = [&] {
        const PDFLexer::Span span = PDFLexer::ScanValue(text, at);
        at = span.next;
        return span;
    };
    for (int header = 0; header < 2; ++header) {
        if (next().kind != PDFLexer::Kind::Regular) return {};
    }
    if (const PDFLexer::Span obj = next(); !PDFLexer::KeywordEquals(obj.Raw(text), "obj")) return {};
    const PDFLexer::Span dict = next();
    if (dict.kind != PDFLexer::Kind::Dictionary) return {};
    const PDFLexer::Span after = next();
    if (PDFLexer::KeywordEquals(after.Raw(text), "stream")) return {};
    // Other text before "endobj": the dictionary is read, but not edited where it stands.
    const bool alone = after.kind == PDFLexer::Kind::End || PDFLexer::KeywordEquals(after.Raw(text), "endobj");
    // An information dictionary may say so (/Type /Info). Any other type, or a subtype, makes it
    // another thing the trailer points at (a font, a transition), unless it holds information
    // entries: those are the document's whatever else it holds (a key a workflow added), unless
    // the document plainly uses it as something else. The /Type and /Subtype are read as every
    // reader reads them, through an object of their own.
    const std::string_view body = dict.Raw(text);
    PDFResolver& values = Values();
    fw::String held;
    const PDFResolver::Value typeValue = values.Get(body, "/Type", held);
    const fw::String type = typeValue.status == PDFResolver::Status::Absent ? fw::String() : fw::String(typeValue.raw);
    const bool typedOtherwise = (typeValue.status != PDFResolver::Status::Absent &&
                                 (!typeValue.Found() || !PDFDictEntries::SameName(type, "/Info"))) ||
                                values.Get(body, "/Subtype", held).status != PDFResolver::Status::Absent;
    if (typedOtherwise && (!HoldsInformationEntry(body) || UsedAsSomethingElse(*lmfo, n, type))) return {};
    // Another object naming it is looked for only when it would be written into.
    const std::string_view whole = text;
    return {alone ? InfoKind::Own : InfoKind::Unreadable, fw::String(whole.substr(0, dict.start)), fw::String(body),
            fw::String(whole.substr(dict.end))};
}

}  // namespace quillark
