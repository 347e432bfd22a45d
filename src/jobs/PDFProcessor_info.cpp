// The information step: the rows of the information list written into the document's
// information dictionary, edited in place or added as a new object.
#include "jobs/PDFProcessor.h"

#include "framework/runtime/Yield.h"
#include "framework/ui/Listbox.h"
#include "jobs/PdfToken.h"
#include "pdf/PDFEditor.h"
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
    fw::String existing = inTrailer ? lmfo->infoDict
                          : lmfo->infoObjID != 0 ? lmfo->GetObject(lmfo->infoObjID)
                                                 : fw::String();
    // A trailer naming a missing object gets a new dictionary, as a document without one does.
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
            PDFEditor::SetDictValue(existing, key, value);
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
    lmfo->infoObjID = lmfo->AddObject(dict);
    return !Ending();
}

}  // namespace quillark
