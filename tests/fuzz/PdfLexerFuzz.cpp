// Fuzz entry point of the PDF lexer and the text operations built on it: any bytes must lex,
// search and splice without a crash or a hang, and reading an object's end through a small window
// must agree with walking the whole text, a batch of dictionary edits must give what the same
// edits one by one give, an array's values read in one pass what reading each gives, the quick
// lookup of an entry what the dictionary walk gives, the quick walk what the token walk gives, and
// the one-pass reading of an object's header what the lexer gives.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "pdf/PDFDictEditor.h"
#include "pdf/PDFDictEdits.h"
#include "pdf/PDFByteClasses.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFEditor.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectHeader.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFPlainDictionary.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFValueReader.h"
#include "support/FuzzRegistry.h"

namespace {

fw::String FetchNothing(int) { return "7 0 obj 3 endobj"; }

// Every lookup the edits below make, as one comparable text.
std::string Lookups(const std::string& text) {
    std::string out;
    for (std::string_view key : {"/Type", "/Title", "/Ti#74le", "/A", "/Rotate"}) {
        const auto found = quillark::PDFDictEntries::Find(text, key);
        out += std::to_string(found.entry.keyStart) + "," + std::to_string(found.entry.valueEnd) + "," +
               std::to_string(found.closing) + "," + std::to_string(found.ranOut) + ";";
    }
    return out;
}

// A few Set/Delete calls drawn from the input, made as one batch (applied once midway too) and
// one by one: the texts, the answers and the lookups after must agree.
void CompareBatchWithOneByOne(const std::string& text) {
    static constexpr std::string_view kKeys[] = {"/Type", "/A", "/Rotate", "/Ti#74le", "/Title", "/N", "A", "/A /B"};
    static constexpr std::string_view kValues[] = {"90", " [ 0 0 1 1 ] ", "/V /A", "<<", "(x)", "<< /S (>>) >>\r",
                                                   "", "1 0 R", "<", "%c\n", "(", "/Page", "<ab>", "[ (]) ]"};
    std::uint32_t state = 2166136261u;
    for (const char c : text) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
    auto draw = [&](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    const std::uint32_t calls = 1 + draw(6), applyAfter = draw(calls + 1);
    std::string oneByOne = text, batched = text;
    std::string expected, got;
    quillark::PDFDictEntries::ForgetWalked();
    {
        quillark::PDFDictEdits edits(batched);
        for (std::uint32_t i = 0; i < calls; ++i) {
            const std::string_view key = kKeys[draw(std::size(kKeys))];
            const bool deletes = draw(3) == 0;
            const std::string_view value = kValues[draw(std::size(kValues))];
            expected += deletes ? quillark::PDFDictEditor::DeleteDictKey(oneByOne, key)
                                : quillark::PDFDictEditor::SetDictValue(oneByOne, key, value);
            got += deletes ? edits.Delete(key) : edits.Set(key, value);
            if (i == applyAfter) edits.Apply();
        }
    }
    if (batched != oneByOne || got != expected) std::abort();
    const std::string shared = Lookups(batched);
    quillark::PDFDictEntries::ForgetWalked();
    if (shared != Lookups(batched)) std::abort();
}

}  // namespace

QUILLARK_FUZZ_TARGET(PdfLexerFuzz) {
    using quillark::PDFEditor;
    const std::string text(reinterpret_cast<const char*>(data), size);

    int position = 0;
    for (std::size_t guard = 0; guard <= size + 1; ++guard) {
        const int before = position;
        PDFEditor::NextToken(position, text, true);
        if (position > static_cast<int>(size)) break;
        if (position <= before && before > 0) std::abort();  // the lexer must always move on
    }
    for (std::string_view key : {"/Type", "obj", "/Length", "R", "<<"}) {
        PDFEditor::FindToken(1, text, key);
        PDFEditor::GetDictValue(text, key);
        PDFEditor::GetIndirectRefFromKey(text, key);
    }
    // An entry found is one of the own dictionary's, named as asked, and lies within the text;
    // setting it and reading it back gives the value set.
    for (std::string_view key : {"/Type", "/Title", "/Ti#74le"}) {
        const auto found = quillark::PDFDictEntries::Find(text, key);
        if (found.entry.Found()) {
            if (!(found.entry.keyStart < found.entry.keyEnd && found.entry.keyEnd <= found.entry.valueEnd &&
                  found.entry.valueEnd <= size))
                std::abort();
            const std::string_view name(text.data() + found.entry.keyStart, found.entry.keyEnd - found.entry.keyStart);
            if (!quillark::PDFDictEntries::SameName(name, key)) std::abort();
            std::string edited = text;
            if (!PDFEditor::SetDictValue(edited, key, "(set)")) std::abort();
            if (PDFEditor::GetDictValue(edited, key) != "(set)") std::abort();
        }
    }
    // Several keys looked up at once are found where each alone is.
    {
        static constexpr std::string_view kKeys[] = {"/MediaBox", "/CropBox", "/Type", "/Parent", "/A", "/Type"};
        std::size_t together[std::size(kKeys)];
        quillark::PDFDictEntries::FindEach(text, kKeys, together);
        for (std::size_t k = 0; k < std::size(kKeys); ++k)
            if (together[k] != quillark::PDFDictEntries::Find(text, kKeys[k], quillark::PDFDictEntries::Extent::KeyOnly).entry.keyEnd)
                std::abort();
    }
    // The quick lookup of an object's own entry, when it answers, gives what the one-pass reading
    // and the dictionary walk give.
    for (std::string_view key : {"/Type", "/A"}) {
        using Machine = quillark::PDFPlainDictionary::Machine;
        const auto quick = quillark::PDFPlainDictionary::QuickValueSpan(text, key);
        for (const Machine machine : {Machine::Portable, Machine::Baseline})
            if (quillark::PDFPlainDictionary::QuickValueSpan(text, key, machine) != quick) std::abort();
        if (!quick) continue;
        const auto plain = quillark::PDFPlainDictionary::ValueSpan(text, key);
        const std::size_t after = quillark::PDFValueReader::AfterKey(text, key);
        if (!plain || *plain != *quick || after == quillark::PDFDictEntries::npos ||
            quillark::PDFLexer::ScanValue(text, after).Raw(text) != *quick)
            std::abort();
    }
    PDFEditor::TrimPDFWS(text);
    PDFEditor::GetArrayValue(text, 3);
    std::string copy = text;
    PDFEditor::SetDictValue(copy, "/Title", "(x)");
    copy = text;
    PDFEditor::DeleteDictKey(copy, "/Type");
    copy = text;
    PDFEditor::UpdateDictKeyValue(copy, "/Type", "/Subtype", "/Form");
    PDFEditor::DecodePDFString(text);

    const std::string literal = PDFEditor::MakePDFString(text);
    int start = 0;
    const std::string back = PDFEditor::NextToken(start, literal, true);
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && back != "(" + text + ")") std::abort();  // the writer's form reads back as written

    // Lookups after the editor's edits, which go on with the walk they share, agree with a walk
    // of the edited text from its start.
    std::string edited = text;
    for (int step = 0; step < 4; ++step) {
        Lookups(edited);
        if (step == 0) PDFEditor::SetDictValue(edited, "/Rotate", "90");
        if (step == 1) PDFEditor::SetDictValue(edited, "/Type", "/V /A");
        if (step == 2) PDFEditor::DeleteDictKey(edited, "/Title");
        if (step == 3) PDFEditor::UpdateDictKeyValue(edited, "/A", "7", "<<");
        const std::string shared = Lookups(edited);
        quillark::PDFDictEntries::ForgetWalked();
        if (shared != Lookups(edited)) std::abort();
    }

    CompareBatchWithOneByOne(text);

    // The values of an array read in one pass are those read one index at a time.
    std::array<fw::String, 5> values;
    quillark::PDFValueReader::GetArrayValues(text, values);
    for (std::size_t k = 0; k < values.size(); ++k)
        if (values[k] != quillark::PDFEditor::GetArrayValue(text, static_cast<int>(k) + 1)) std::abort();

    // The quick walk of a text short enough to be remembered agrees with the token walk of one too
    // long to be: padding after the closing ">>" moves nothing the walk reads.
    if (quillark::PDFDictEntries::Closing(text) != quillark::PDFDictEntries::npos) {
        quillark::PDFDictEntries::ForgetWalked();
        const std::string quick = Lookups(text);
        if (quick != Lookups(text + "\n" + std::string(5000, ' '))) std::abort();
    }

    // Any bytes as a dictionary's inside, closed or not: the quick walk after "<<" and two blanks
    // agrees with the token walk, to which it hands a comment in their place at once; every
    // position stays where it was. The ways of classifying the walk's bytes agree too.
    if (size <= 4000) {
        if (Lookups("<<  " + text) != Lookups("<<%\n" + text)) std::abort();
        if (!quillark::PDFByteClasses::ClassifiersAgree(text)) std::abort();
    }

    // The object walk steps over a token window by window where the lexer's end is: they follow
    // one set of token rules. And the reference sweep, cut into two pieces, finds what it finds
    // in the whole text once what a piece leaves undecided is read over the bytes before it.
    {
        const quillark::PDFLexer::Span first = quillark::PDFLexer::Scan(text, 0);
        if (first.kind != quillark::PDFLexer::Kind::End && first.start < size) {
            quillark::PDFSource tokenSource(fw::BinaryStream::FromBytes(text));
            quillark::PDFObjectScanner stepper(tokenSource, FetchNothing);
            stepper.SetLongTokenWindow(5);
            const auto stepped = stepper.LongTokenEnd(0, static_cast<std::int64_t>(size), static_cast<std::int64_t>(first.start));
            if (first.kind != quillark::PDFLexer::Kind::Closer && stepped != static_cast<std::int64_t>(first.next)) std::abort();
        }
        using quillark::PDFReferenceScan;
        const std::size_t cut = size / 2;
        std::vector<std::size_t> left, right;
        int highest = std::max(PDFReferenceScan::HighestInPiece(std::string_view(text).substr(0, cut), {true, cut == size}, &left),
                               PDFReferenceScan::HighestInPiece(std::string_view(text).substr(cut), {cut == 0, true}, &right));
        for (const std::size_t at : left) highest = std::max(highest, PDFReferenceScan::NumberBefore(text, at));
        for (const std::size_t at : right) highest = std::max(highest, PDFReferenceScan::NumberBefore(text, cut + at));
        if (highest != PDFReferenceScan::Highest(text)) std::abort();
    }

    // An object's header reads the same through the one-pass reading of its usual shape and
    // through the lexer, which a comment before it calls on: the comment moves only its end.
    {
        using quillark::PDFObjectHeader;
        const auto direct = PDFObjectHeader::Read(text);
        const auto lexed = PDFObjectHeader::Read("%\n" + text);
        if (direct.has_value() != lexed.has_value()) std::abort();
        if (direct && (direct->number != lexed->number || direct->generation != lexed->generation ||
                       direct->end + 2 != lexed->end || lexed->plain))
            std::abort();
    }

    const auto whole = quillark::PDFObjectScanner::MeasureText(text, FetchNothing);
    quillark::PDFSource source(fw::BinaryStream::FromBytes(text));
    quillark::PDFObjectScanner scanner(source, FetchNothing);
    scanner.SetInitialWindow(7);
    const auto windowed = scanner.Measure(0, static_cast<std::int64_t>(size));
    if (windowed.length != whole.length || windowed.appendLineEnd != whole.appendLineEnd) std::abort();

    // Told where a usual header ends, as a measure of object 7 finds it, the quick lookup gives
    // what it gives on its own.
    quillark::PDFObjectScanner headed(source, FetchNothing);
    const auto extent = headed.Measure(0, static_cast<std::int64_t>(size), 7);
    if (extent.plainHeaderEnd > 0) {
        const std::string_view measured(text.data(), static_cast<std::size_t>(extent.length));
        const auto hinted = quillark::PDFPlainDictionary::QuickValueSpan(
            measured, "/Type", quillark::PDFPlainDictionary::Machine::Widest,
            static_cast<std::size_t>(extent.plainHeaderEnd));
        if (hinted != quillark::PDFPlainDictionary::QuickValueSpan(measured, "/Type")) std::abort();
    }
    return 0;
}
