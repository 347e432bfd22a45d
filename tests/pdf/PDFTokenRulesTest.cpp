// One table of token cases run through every scanner of the engine: each must end every token
// where the token rules end it, whole or window by window, alone or inside a dictionary or an
// array. A scanner that comes to its own idea of a string's, a hex string's, a comment's or a
// container's end fails here.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "pdf/PDFContainerScan.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectHeader.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFPlainDictionary.h"
#include "pdf/PDFReadBack.h"
#include "pdf/PDFReferenceScan.h"
#include "pdf/PDFReferenceTokens.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFTokenRules.h"
#include "pdf/PDFValueReader.h"
#include "pdf/PDFWriter.h"

namespace quillark {
namespace {

using namespace std::string_literals;

// The references the sweep of an object finds in `text`, fed to it `window` bytes at a time.
std::vector<int> ReferencesInWindows(std::string_view text, std::size_t window) {
    PDFReferenceTokens tokens;
    std::vector<int> found;
    const auto visit = [&](int number) { found.push_back(number); };
    bool ended = false;
    for (std::size_t at = 0; at < text.size() && !ended; at += window) ended = tokens.Feed(text.substr(at, window), visit);
    if (!ended) tokens.Finish(visit);
    return found;
}

enum class Kind { Literal, Hex, Comment, Name, Dictionary, Array };

struct TokenCase {
    const char* name;
    Kind kind;
    std::string token;   // from its first byte to its last (a comment's line end not included)
    std::string follow;  // what follows it
};

const TokenCase kCases[] = {
    {"a string with an escaped closer", Kind::Literal, "(a\\)b)", " x)"},
    {"a string ending in an escaped backslash", Kind::Literal, "(a\\\\)", " b)"},
    {"a string with an escaped opener", Kind::Literal, "(a\\(b)", " c)"},
    {"a string with nested parentheses", Kind::Literal, "(a(b)c)", ") x"},
    {"a string nesting and escaping", Kind::Literal, "(a(b\\)c)d)", "e)"},
    {"a string holding closers and a comment sign", Kind::Literal, "(a >> ] % startxref)", " >>"},
    {"a string over a CR-only line end", Kind::Literal, "(a\r>>\\\r)", "]"},
    {"an empty string", Kind::Literal, "()", ")"},
    {"a hex string with a blank", Kind::Hex, "<41 42>", " >"},
    {"a hex string with line ends", Kind::Hex, "<0506\n0708\r\n>", ">"},
    {"a hex string with blanks everywhere", Kind::Hex, "< 4 1\t4\f2 >", "]"},
    {"an empty hex string", Kind::Hex, "<>", ">"},
    {"a comment holding closers and startxref", Kind::Comment, "%c >> ] ) startxref", "\r\n/X"},
    {"a comment ended by a CR alone", Kind::Comment, "%c >>", "\r/X"},
    {"a comment ended by an LF", Kind::Comment, "%(", "\n)"},
    {"a comment holding a header's and a dictionary's words", Kind::Comment, "% obj << /K 2 >> stream endobj", "\n/X"},
    {"a comment longer than a header's usual bytes", Kind::Comment, "%" + std::string(300, 'x'), "\r\n/X"},
    {"a name with codes", Kind::Name, "/A#20B#5D", "]"},
    {"a name ended by a comment", Kind::Name, "/A#2F", "%c\n"},
    {"a name ended by a hex string", Kind::Name, "/Key", "<41>"},
    {"an empty dictionary", Kind::Dictionary, "<<>>", ">>"},
    {"an empty array", Kind::Array, "[]", "]"},
    {"a dictionary holding every kind", Kind::Dictionary, "<< /A (x>>) /B <41 42> %c >>\r\n/C [(]) /D#5D] >>", ">>"},
    {"an array holding every kind", Kind::Array, "[(a]) <5D\n5D> %]\r /N#5D [] <<>> ]", "]"},
    {"containers nested in each other", Kind::Dictionary, "<< /A [1 (]) 2] /B << /C (>>) >> >>", ">> x"},
    {"a comment closing a container's line", Kind::Array, "[1 %]\r]", "]"},
};

// The token's end by the routine for its kind, fed whole or as two windows cut at `cut` (the
// window a routine was left in goes on in the next).
std::size_t RulesEnd(const TokenCase& c, std::string_view text, std::size_t cut) {
    const std::string_view first = text.substr(0, cut), second = text.substr(cut);
    switch (c.kind) {
        case Kind::Literal: {
            PDFTokenRules::Literal state;
            std::size_t end = PDFTokenRules::LiteralEnd(first, 1, state);
            if (end != std::string_view::npos) return end;
            end = PDFTokenRules::LiteralEnd(second, 0, state);
            return end == std::string_view::npos ? text.size() : cut + end;
        }
        case Kind::Hex: {
            const PDFTokenRules::HexStop stop = PDFTokenRules::HexEnd(first, 1);
            if (stop.closed || stop.at < first.size()) return stop.at;
            return cut + PDFTokenRules::HexEnd(second, 0).at;
        }
        case Kind::Comment: {
            const std::size_t end = PDFTokenRules::CommentEnd(first, 1);
            return end < first.size() ? end : cut + PDFTokenRules::CommentEnd(second, 0);
        }
        case Kind::Name: {
            const std::size_t end = PDFTokenRules::RegularEnd(first, 1);
            return end < first.size() ? end : cut + PDFTokenRules::RegularEnd(second, 0);
        }
        case Kind::Dictionary:
        case Kind::Array: {
            const bool dictionary = c.kind == Kind::Dictionary;
            PDFContainerScan scan(dictionary ? PDFContainerScan::Container::Dictionary : PDFContainerScan::Container::Array);
            const std::size_t from = dictionary ? 2 : 1;
            if (cut <= from) return PDFContainerScan::EndInText(text, 0);
            // The scan goes on in a window that begins where it stopped: the first's end, or a
            // "<" or ">" there whose pair may follow.
            const PDFContainerScan::End end = scan.ContainerEnd(first, from, PDFContainerScan::Piece::More);
            if (end.closed) return end.at;
            return end.at + scan.ContainerEnd(text.substr(end.at), 0, PDFContainerScan::Piece::Last).at;
        }
    }
    return 0;
}

// Where the lexer and the object walk leave a position after the token: past a comment's line end.
std::size_t PositionAfter(const TokenCase& c, std::string_view text) {
    const std::size_t end = c.token.size();
    return c.kind == Kind::Comment ? end + PDFTokenRules::LineEndLength(text, end) : end;
}

TEST(TokenRules, EveryScannerEndsEveryTokenAlike) {
    for (const TokenCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.token + c.follow;
        const std::size_t end = c.token.size();

        // The routines, whole and window by window.
        for (std::size_t cut = 1; cut <= text.size(); ++cut)
            EXPECT_EQ(RulesEnd(c, text, cut), end) << "rules, windows cut at " << cut;

        // The lexer.
        const PDFLexer::Span span = PDFLexer::Scan(text, 0);
        EXPECT_EQ(span.next, PositionAfter(c, text)) << "lexer: got " << span.next;
        if (c.kind != Kind::Comment) {
            EXPECT_EQ(span.end, end) << "lexer";
        }

        // The object walk's long tokens, in windows of a few bytes.
        PDFSource source(fw::BinaryStream::FromBytes(text));
        PDFObjectScanner scanner(source, [](int) { return fw::String(); });
        for (std::int64_t window : {1, 2, 3, 7, 64}) {
            scanner.SetLongTokenWindow(window);
            EXPECT_EQ(scanner.LongTokenEnd(0, static_cast<std::int64_t>(text.size()), 0),
                      static_cast<std::int64_t>(PositionAfter(c, text)))
                << "object walk, window " << window;
        }

        // The read-back, for tokens that are values.
        if (c.kind != Kind::Comment) {
            EXPECT_TRUE(PDFReadBack::IsWholeValue(c.token)) << "read-back";
            if (c.kind != Kind::Name) {  // a name cut short is another name
                EXPECT_FALSE(PDFReadBack::IsWholeValue(c.token.substr(0, end - 1))) << "read-back, its last byte cut";
            }
        }

        // Inside an array and a dictionary: the container ends after the token, not in it.
        // A comment in a dictionary follows a key's value.
        const std::string key = c.kind == Kind::Comment ? "<< /K 1 " : "<< /K ";
        for (const auto& [open, close] : {std::pair{"[ "s, "]"s}, std::pair{key, ">>"s}}) {
            const std::string value = open + c.token + "\r" + close;
            const std::string container = value + " " + close + " x";
            SCOPED_TRACE(container);
            EXPECT_EQ(PDFContainerScan::EndInText(container, 0), value.size()) << "container scan";
            EXPECT_EQ(PDFDictEntries::ContainerEnd(container, 0), value.size()) << "dictionary entries";
            EXPECT_EQ(PDFLexer::Scan(container, 0).end, value.size()) << "lexer";
            PDFSource inContainer(fw::BinaryStream::FromBytes(container));
            PDFObjectScanner containerScanner(inContainer, [](int) { return fw::String(); });
            for (std::int64_t window : {1, 3, 64}) {
                containerScanner.SetLongTokenWindow(window);
                EXPECT_EQ(containerScanner.LongTokenEnd(0, static_cast<std::int64_t>(container.size()), 0),
                          static_cast<std::int64_t>(value.size()))
                    << "object walk, window " << window;
            }
            EXPECT_TRUE(PDFReadBack::IsWholeValue(value)) << "read-back";
        }

        // The dictionary editor's measure of a key's value.
        if (c.kind != Kind::Comment) {
            const std::string dictionary = "<< /K " + c.token + "\r/Z 1 >>";
            EXPECT_EQ(PDFDictEntries::ValueEnd(dictionary, 5), 6 + end) << "dictionary editor: " << dictionary;
        }

        // The reference sweep reads a comment as white space between a reference's tokens.
        if (c.kind == Kind::Comment) {
            EXPECT_EQ(PDFReferenceScan::Highest("6 " + c.token + "\r0 R"), 6) << "reference sweep";
        }

        // The sweep of an object by the token rules, whole and window by window: a reference after
        // the token is found, and a comment sets a reference's tokens apart as white space does.
        const std::string object = c.kind == Kind::Comment ? "4 0 obj [6 " + c.token + "\r0 R] endobj 9 0 R"
                                                           : "4 0 obj [" + c.token + "\r6 0 R] endobj 9 0 R";
        for (std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, object.size()}) {
            EXPECT_EQ(ReferencesInWindows(object, window), std::vector<int>{6}) << "object sweep, window " << window;
        }
    }
}


// Every reader of values takes each comment of the table, with its own line end, for white space:
// before a value, between a reference's three tokens, between an array's items, and where the
// text ends with it. A reader that takes a comment for a token misses a page or a box.
TEST(TokenRules, EveryValueReaderStepsOverEveryComment) {
    for (const TokenCase& c : kCases) {
        if (c.kind != Kind::Comment) continue;
        // The comment with the line end its case follows it by: CR, LF or CR LF.
        const std::string ending = c.follow.substr(0, PDFTokenRules::LineEndLength(c.follow, 0));
        const std::string comment = " " + c.token + ending;
        SCOPED_TRACE(c.name);
        const auto gaps = [&](std::initializer_list<bool> at) {
            // "6 0 R" with the comment in the gaps asked for.
            std::string text;
            const char* words[] = {"6", "0", "R"};
            std::size_t k = 0;
            for (bool gap : at) {
                text += words[k++];
                text += gap ? comment : " ";
            }
            return text + words[k];
        };

        // References: after the key, and between the number, the generation and "R".
        for (const std::string& reference : {"6 0 R"s, gaps({true, false}), gaps({false, true}), gaps({true, true})}) {
            for (const std::string& before : {" "s, comment}) {
                const std::string dictionary = "<< /K" + before + reference + " /Z 1 >>";
                SCOPED_TRACE(dictionary);
                EXPECT_EQ(PDFValueReader::GetIndirectRefFromKey(dictionary, "/K"), 6) << "reference from a key";
                int position = static_cast<int>(dictionary.find("/K")) + 3;
                EXPECT_EQ(PDFValueReader::GetIndirectRef(position, dictionary, PDFLexer::Advance::Past), 6);
                EXPECT_EQ(PDFValueReader::GetDictValue(dictionary, "/Z"), "1") << "the key after it";
                EXPECT_EQ(PDFDictEntries::ValueEnd(dictionary, dictionary.find("/K") + 2), dictionary.find(" /Z"))
                    << "dictionary editor";
                // In an array, one after the other, as a page tree node lists its kids.
                const std::string kids = "[" + before + reference + before + reference + before + "]";
                position = 2;
                EXPECT_EQ(PDFValueReader::GetIndirectRef(position, kids, PDFLexer::Advance::Past), 6) << kids;
                EXPECT_EQ(PDFValueReader::GetIndirectRef(position, kids, PDFLexer::Advance::Past), 6) << kids;
                EXPECT_LE(PDFValueReader::GetIndirectRef(position, kids, PDFLexer::Advance::Past), 0) << kids;
            }
        }

        // A value after a comment: a name (which a reader must not take for the next key), an
        // array, a number; a stream's length, direct and by reference.
        for (const std::string& value : {"/V"s, "[0 0 612 792]"s, "2"s}) {
            const std::string dictionary = "1 0 obj\n<< /Type /Pages /K" + comment + value + " /Z 1 >>";
            SCOPED_TRACE(dictionary);
            EXPECT_EQ(PDFValueReader::GetDictValue(dictionary, "/K"), value) << "value from a key";
            fw::String decoded;
            EXPECT_EQ(PDFValueReader::DictValueAt(dictionary, PDFValueReader::AfterKey(dictionary, "/K"), decoded), value);
            EXPECT_EQ(PDFValueReader::GetDictValue(dictionary, "/Z"), "1") << "the key after it";
            EXPECT_EQ(PDFDictEntries::Find(dictionary, "/V").entry.Found(), false) << "a value taken for a key";
            EXPECT_EQ(PDFDictEntries::ValueEnd(dictionary, PDFValueReader::AfterKey(dictionary, "/K")),
                      dictionary.find(" /Z"))
                << "dictionary editor";
            // The quick readings give the walk's answer or none.
            for (auto machine : {PDFPlainDictionary::Machine::Portable, PDFPlainDictionary::Machine::Baseline,
                                 PDFPlainDictionary::Machine::Widest}) {
                for (const std::optional<std::string_view> quick :
                     {PDFPlainDictionary::ValueSpan(dictionary, "/K"),
                      PDFPlainDictionary::QuickValueSpan(dictionary, "/K", machine)}) {
                    if (quick) {
                        EXPECT_EQ(*quick, value) << "quick reading";
                    }
                }
            }
        }
        // The same lengths where a stream's object is measured through windows of a few bytes,
        // the comment falling across their edges: the data's "endobj" is stepped over.
        const auto lengthObject = [&](int n) { return n == 8 ? "8 0 obj" + comment + "6\nendobj\n"s : ""s; };
        for (const std::string& length : {"6"s, "8" + comment + "0" + comment + "R"}) {
            const std::string object = "4 0 obj\n<< /Length" + comment + length + " >>\nstream\nendobj\nendstream\nendobj\n\n";
            const std::int64_t end = static_cast<std::int64_t>(object.find("endstream\nendobj") + 16);
            SCOPED_TRACE(object);
            EXPECT_EQ(PDFObjectScanner::MeasureText(object, lengthObject).length, end) << "object walk, whole";
            PDFSource source(fw::BinaryStream::FromBytes(object));
            PDFObjectScanner scanner(source, lengthObject);
            for (std::size_t window : {1, 2, 3, 5, 8, 13, 31, 64}) {
                scanner.SetInitialWindow(window);
                EXPECT_EQ(scanner.Measure(0, static_cast<std::int64_t>(object.size()), 4).length, end)
                    << "object walk, window " << window;
            }
        }
        const auto noFetch = [](int) { return fw::String(); };
        EXPECT_EQ(PDFObjectScanner::StreamLength("<< /Length" + comment + "5 >>", noFetch), 5) << "stream length";
        EXPECT_EQ(PDFObjectScanner::StreamLength("<< /Length 8" + comment + "0" + comment + "R >>",
                                                 [&](int n) { return n == 8 ? "8 0 obj" + comment + "5\nendobj"s : ""s; }),
                  5)
            << "stream length by reference";

        // Arrays: before, between and after the items, which may end the text with the comment;
        // each item read as in the array without comments.
        for (const auto& [array, plain] : {std::pair{"[" + comment + "1" + comment + "/N" + comment + "(s)" + comment + "]",
                                                     "[1 /N (s) ]"s},
                                           std::pair{"[1" + comment + "/N (s)" + comment, "[1 /N (s)"s}}) {
            SCOPED_TRACE(array);
            fw::String values[5], plainValues[5];
            PDFValueReader::GetArrayValues(array, values);
            PDFValueReader::GetArrayValues(plain, plainValues);
            for (int k = 1; k <= 5; ++k) {
                EXPECT_EQ(PDFValueReader::GetArrayValue(array, k), PDFValueReader::GetArrayValue(plain, k)) << "item " << k;
                EXPECT_EQ(values[k - 1], plainValues[k - 1]) << "item " << k << " of all at once";
            }
            EXPECT_EQ(values[2], "(s)");
        }
    }
}

// The object walk's extent of object `number`'s bytes, measured against a row of `generation`
// through first windows of a few bytes and whole; a row of another generation leads elsewhere.
void ExpectMeasuredAgainstItsRow(const std::string& text, int number, int generation, std::int64_t length) {
    PDFSource source(fw::BinaryStream::FromBytes(text));
    PDFObjectScanner scanner(source, [](int) { return fw::String(); });
    const auto size = static_cast<std::int64_t>(text.size());
    for (std::size_t window : {std::size_t{1}, std::size_t{5}, std::size_t{31}, PDFObjectScanner::kDefaultInitialWindow}) {
        SCOPED_TRACE(testing::Message() << "object walk, window " << window);
        scanner.SetInitialWindow(window);
        const PDFObjectScanner::Extent extent = scanner.Measure(0, size, number, generation);
        EXPECT_FALSE(extent.damaged);
        EXPECT_EQ(extent.generation, generation);
        EXPECT_EQ(extent.length, length);
        EXPECT_TRUE(scanner.Measure(0, size, number, generation + 1).damaged) << "a row of another generation";
    }
}

// Every reader of an object's header ("n g obj") and of the "stream" keyword after its dictionary
// takes each comment of the table, with its own line end, for white space: between the header's
// words, straight after its digits, after "obj", and between the dictionary's ">>" and "stream".
// Each reads the number and generation, and finds the value after the header, as without it.
TEST(TokenRules, EveryReaderOfAnObjectHeaderStepsOverEveryComment) {
    const auto noFetch = [](int) { return fw::String(); };
    for (const TokenCase& c : kCases) {
        if (c.kind != Kind::Comment) continue;
        const std::string lineEnd = c.follow.substr(0, PDFTokenRules::LineEndLength(c.follow, 0));
        const std::string comment = " " + c.token + lineEnd;
        const std::string tight = c.token + lineEnd;
        SCOPED_TRACE(c.name);
        // Object n of generation g's header, the comment where each shape puts it.
        const std::vector<std::pair<const char*, std::string (*)(int, int, const std::string&, const std::string&)>> shapes = {
            {"between the numbers", [](int n, int g, const std::string& k, const std::string&) {
                 return std::to_string(n) + k + std::to_string(g) + " obj";
             }},
            {"before obj", [](int n, int g, const std::string& k, const std::string&) {
                 return std::to_string(n) + " " + std::to_string(g) + k + "obj";
             }},
            {"straight after the digits, in both gaps", [](int n, int g, const std::string&, const std::string& t) {
                 return std::to_string(n) + t + std::to_string(g) + t + "obj";
             }},
            {"after obj", [](int n, int g, const std::string&, const std::string& t) {
                 return std::to_string(n) + " " + std::to_string(g) + " obj" + t;
             }},
        };
        for (const auto& [shape, header] : shapes) {
            SCOPED_TRACE(shape);
            const std::string head = header(7, 3, comment, tight);
            const std::string text = head + "\n<< /K 1 /R 9 0 R >>\nendobj\n";
            // The header's own "obj" ends it, or its comment after it.
            const std::size_t end = head.size() - (std::string_view(shape) == "after obj" ? tight.size() : 0);

            const std::optional<PDFObjectHeader> read = PDFObjectHeader::Read(text);
            ASSERT_TRUE(read.has_value()) << "header";
            EXPECT_EQ(read->number, 7) << "header";
            EXPECT_EQ(read->generation, 3) << "header";
            EXPECT_EQ(read->end, end) << "header";
            std::int64_t headerEnd = 0;
            EXPECT_EQ(PDFObjectScanner::HeaderGeneration(text, 7, &headerEnd), 3) << "object walk";
            EXPECT_EQ(headerEnd, static_cast<std::int64_t>(end)) << "object walk";
            EXPECT_EQ(PDFObjectScanner::HeaderGeneration(text, 8), -1) << "object walk, another number";
            EXPECT_EQ(PDFWriter::HeaderGeneration(text), 3) << "writer's table";
            EXPECT_EQ(PDFReadBack::ObjectProblem(text, 7, 3), "") << "read-back";
            EXPECT_NE(PDFReadBack::ObjectProblem(text, 7, 4), "") << "read-back, another generation";

            ExpectMeasuredAgainstItsRow(text, 7, 3, static_cast<std::int64_t>(text.size()));

            // The value after the header: the dictionary's own key, never a word of the comment.
            EXPECT_EQ(PDFValueReader::GetDictValue(text, "/K"), "1") << "value reader";
            const PDFDictEntries::Lookup found = PDFDictEntries::Find(text, "/K");
            EXPECT_EQ(found.entry.keyStart, text.find("/K 1")) << "dictionary entries";
            for (auto machine : {PDFPlainDictionary::Machine::Portable, PDFPlainDictionary::Machine::Baseline,
                                 PDFPlainDictionary::Machine::Widest}) {
                for (const std::optional<std::string_view> quick :
                     {PDFPlainDictionary::ValueSpan(text, "/K"), PDFPlainDictionary::QuickValueSpan(text, "/K", machine)}) {
                    if (quick) {
                        EXPECT_EQ(*quick, "1") << "quick reading";
                    }
                }
            }
            EXPECT_EQ(PDFReferenceScan::Highest(text), 9) << "reference sweep";
            for (std::size_t window : {std::size_t{1}, std::size_t{3}, text.size()}) {
                EXPECT_EQ(ReferencesInWindows(text, window), std::vector<int>{9}) << "object sweep, window " << window;
            }

            // A stream's length in an object of this header's shape.
            const auto lengthObject = [&](int n) { return n == 8 ? header(8, 0, comment, tight) + " 6\nendobj\n" : ""s; };
            EXPECT_EQ(PDFObjectScanner::StreamLength("<< /Length 8 0 R >>", lengthObject), 6) << "stream length by reference";

            // A stream object so headed, the comment also between its dictionary and "stream": its
            // data (which holds "endobj") is stepped over by the length.
            const std::string stream = header(4, 0, comment, tight) + "\n<< /Length 7 >>" + comment + "stream\nendobj\n\nendstream\nendobj\n";
            const std::string streamText = stream + "\n\n";
            const auto afterEndobj = static_cast<std::int64_t>(stream.size() - 1);
            EXPECT_EQ(PDFObjectScanner::MeasureText(streamText, noFetch).length, afterEndobj) << "object walk, whole";
            ExpectMeasuredAgainstItsRow(streamText, 4, 0, afterEndobj);
            EXPECT_EQ(PDFReadBack::ObjectProblem(stream, 4, 0), "") << "read-back of the stream";
        }
    }
}

}  // namespace
}  // namespace quillark
