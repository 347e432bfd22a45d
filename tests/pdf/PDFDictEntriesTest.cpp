// Lookups share one walk of a text, and the editor's edits continue that walk from the edited
// entry: whatever the edits, every lookup must give what a walk of the edited text from its start
// gives.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pdf/PDFDictEditor.h"
#include "pdf/PDFByteClasses.h"
#include "pdf/PDFDictEntries.h"

namespace quillark {
namespace {

using Edit = std::function<void(std::string&)>;

const std::vector<std::string> kProbes = {"/A", "/B", "/C", "/D", "/N", "/Type", "/Rotate", "/X", "/V"};

// Every probe's lookup, with and without its value, and the closing, as one comparable text.
std::string AllLookups(const std::string& text) {
    std::string out;
    for (const std::string& key : kProbes) {
        for (auto extent : {PDFDictEntries::Extent::KeyOnly, PDFDictEntries::Extent::WithValue}) {
            const PDFDictEntries::Lookup l = PDFDictEntries::Find(text, key, extent);
            out += key + ":" + std::to_string(l.entry.keyStart) + "," + std::to_string(l.entry.keyEnd) + "," +
                   std::to_string(l.entry.valueEnd) + "," + std::to_string(l.closing) + "," +
                   std::to_string(l.ranOut) + " ";
        }
    }
    return out + "closing:" + std::to_string(PDFDictEntries::Closing(text));
}

Edit Set(std::string key, std::string value) {
    return [=](std::string& t) { PDFDictEditor::SetDictValue(t, key, value); };
}
Edit Delete(std::string key) {
    return [=](std::string& t) { PDFDictEditor::DeleteDictKey(t, key); };
}
Edit Rename(std::string from, std::string to, std::string value) {
    return [=](std::string& t) { PDFDictEditor::UpdateDictKeyValue(t, from, to, value); };
}

TEST(DictEntries, LookupsAfterEditsAgreeWithAFreshWalk) {
    const std::vector<std::string> starts = {
        "<< /A 1 /B [ 2 ] /C << /A 3 >> /D (x >> y) >>",
        "4 0 obj\n<< /Type /Page /Resources << /Font << /F 1 0 R >> >> /Rotate 0 >>\nendobj",
        "/A 1 /B 2",                                 // no dictionary: the top level's own keys
        "/A 1 %c\n<< /B 2 >>",                       // top-level keys, then a dictionary after a comment
        "<< /A 1 %note\n /B 2 >>",                   // a comment ends a value
        "<< /A >>",                                  // a key without a value
        "<< /A 1 /B << /C 2 >>",                     // never closes
        "<< /Length 3 >>\nstream\n/A 1\nendstream",  // stream data is nobody's keys
        "<< /Ti#74le (t) /A 1 >>",
        "<< /A 1 </B 2 /C 3>>",  // a "<" that ends a value may open a string once the key after it goes
    };
    const std::vector<std::vector<Edit>> scripts = {
        {Set("/A", "9"), Set("/N", "[ 0 0 1 1 ]"), Set("/Rotate", "90"), Delete("/B"), Set("/N", "<< /S /R >>")},
        {Delete("/A"), Delete("/D"), Set("/A", "(a)"), Set("/X", "1")},
        {Set("/B", "/V /X"), Set("/C", "1 %c\n"), Set("/A", "2"), Delete("/V")},  // values that hold keys or comments
        {Rename("/A", "/V", "1"), Rename("/B", "7", "8"), Set("/D", ">>"), Set("/C", "<<")},
        {Delete("/Type"), Set("/Type", "/Page"), Set("/Title", "(u)"), Delete("/Title")},
        {Delete("/B"), Delete("/C")},
    };
    for (const std::string& start : starts) {
        for (std::size_t s = 0; s < scripts.size(); ++s) {
            std::string text = start;
            for (std::size_t step = 0; step < scripts[s].size(); ++step) {
                AllLookups(text);  // the walk of the text before the edit is the one remembered
                scripts[s][step](text);
                const std::string shared = AllLookups(text);
                PDFDictEntries::ForgetWalked();
                EXPECT_EQ(shared, AllLookups(text)) << "start: " << start << "\nscript " << s << " step " << step
                                                    << "\ntext: " << text;
            }
        }
    }
}

std::string DeepText() {
    // Nested deeper than the quick measure keeps count of.
    return "<< /A " + std::string(64, '[') + std::string(64, ']') + " /B " + std::string(65, '[') +
           std::string(65, ']') + " /C << " + std::string(70, '[') + "<<>>" + std::string(70, ']') + " >> /D 1 >>";
}

// Dictionaries usual and odd: the walks must agree on all of them.
const std::vector<std::string>& TrickyTexts() {
    static const std::vector<std::string> texts = {
        "3 0 obj\r<< /Contents 100003 0 R /MediaBox [ 0 0 595 842 ] /Parent 2 0 R /Resources << /Font 100004 0 R "
        "/ProcSet [ /PDF /Text ] >> /Rotate 0 /Type /Page >>\rendobj",
        "<</A 1/B(x)/C<ab>/N<</E 2>>/X[1 2]/Rotate 90>>",
        "<< /A 1 0 r /B 1 0 R5 /C 1 0 RR /D 1 0 R>>",  // a reference's "R" in either case, or not one
        "<< /A 1 0 /B 2 0 R 7 /C 3 >>",                // two words, then a reference and one more
        "<< /A 1 0 (R) /B 2 >>",
        "<< /A /B /C /D >>",
        "<< /A / /B /# /C 1 >>",
        "<< /Ti#74le (t) /A 1 /B#20x 2 >>",
        "<< /A (a (nested) \\) >>) /B <4142> /C < 41 42 > /D <zz> >>",
        "<< /A <ab /B 2 >>",  // a hex string that runs into the next key
        "<< /A (open >> /B 2",
        "<< /A [ 1 >> ] /B << /C ] >> /D [ << ] >> ] >>",  // closers of the other kind, stepped over
        "<< /A [ (]) <<>> % ] >>\n ] /B 2 >>",
        "<< /A {1} /B }2 /C 3 >>",
        "<< /A 1 %c\n /B 2 >>",
        "<< /A >>",
        "<< /A 1 2 >>",
        "<< /A 1 0 R /B >>",
        "<<>>",
        "<< >>",
        "<<\n/A 1\n>>",
        "<< 1 /A 2 >>",
        "<< % c\n /A 1 >>",
        "7 0 obj /A 1 << /B 2 >> endobj",
        "7 0 OBJ\n<< /A 1 >>\nENDOBJ",
        "1 0 obj 5 endobj << /A 1 >>",
        "1 0 obj stream << /A 1 >> endobj",  // words before the "<<": keywords, others with an "e", a name
        "1 0 obj ENDOBJ << /A 1 >> endobj",
        "e 0 obj\r\n<< /A 1 >>",
        "1 0 obj STREAMS << /A 1 >>",
        "1 0 obj/X << /A 1 >>",
        "<< /A 1 0 R /B 1 0 Rx /C 2 >>",
        "<< /A 1 >> << /B 2 >>",
        "<< /Length 3 >>\nstream\n/A 1\nendstream",
        "<< /" + std::string(70, 'L') + " 1 /" + std::string(71, 'L') + " 2 >>",  // keys longer than most
        DeepText(),
        std::string("<< /A 1\r\n/B\t2\f/C\0" "3 >>", 21),
    };
    return texts;
}

// The usual dictionary is walked by a quick pass that hands over to the token walk at anything
// unusual; a text too long to be remembered is walked token by token for every lookup. Padding
// after the closing ">>" (or "endobj") makes a text take that walk without moving anything in it,
// so both walks must give the same lookups.
TEST(DictEntries, TheQuickWalkAgreesWithTheTokenWalk) {
    const std::string deep = DeepText();
    const std::vector<std::string>& texts = TrickyTexts();
    const std::vector<std::string> keys = {"/A", "/B", "/C", "/D", "/N", "/X", "/Type", "/Rotate", "/Title",
                                           "/Ti#74le", "/B x", "/Contents", "/Resources", "/Font", "/"};
    auto lookups = [&](const std::string& text) {
        std::string out;
        for (const std::string& key : keys) {
            for (auto extent : {PDFDictEntries::Extent::KeyOnly, PDFDictEntries::Extent::WithValue}) {
                const PDFDictEntries::Lookup l = PDFDictEntries::Find(text, key, extent);
                out += key + ":" + std::to_string(l.entry.keyStart) + "," + std::to_string(l.entry.keyEnd) + "," +
                       std::to_string(l.entry.valueEnd) + "," + std::to_string(l.closing) + "," +
                       std::to_string(l.ranOut) + " ";
            }
        }
        return out;
    };
    for (const std::string& text : texts) {
        const std::string padded = text + "\n" + std::string(5000, ' ');
        PDFDictEntries::ForgetWalked();
        const std::string quick = lookups(text);
        const std::string tokenByToken = lookups(padded);
        // A text that does not close reads the padding as more of it.
        if (PDFDictEntries::Closing(text) != PDFDictEntries::npos || text.find("endobj") != std::string::npos ||
            text.find("ENDOBJ") != std::string::npos) {
            EXPECT_EQ(quick, tokenByToken) << text;
        }
    }
    // The containers nested deeper than the quick measure keeps count of end where they close.
    const PDFDictEntries::Lookup b = PDFDictEntries::Find(deep, "/B");
    EXPECT_EQ(b.entry.valueEnd, deep.find(" /C"));
    const PDFDictEntries::Lookup c = PDFDictEntries::Find(deep, "/C");
    EXPECT_EQ(c.entry.valueEnd, deep.find(" /D"));
    EXPECT_EQ(PDFDictEntries::ContainerEnd(deep, 6), 6 + 128u);
}

// A reader of several keys finds each where a lookup of it alone does, escaped names and repeated
// keys included, on a text short enough to be remembered and on one walked token by token.
TEST(DictEntries, SeveralKeysAtOnceAreFoundWhereEachAloneIs) {
    const std::string longKey = "/" + std::string(70, 'L');
    const std::vector<std::string_view> plainKeys = {"/A", "/B", "/Title", "/A", "/Rotate", "/Type",
                                                     "/C", "/Contents", "/N", "/B x", "/", longKey};
    std::vector<std::string_view> escapedKeys = plainKeys;
    escapedKeys.push_back("/Ti#74le");
    for (const std::string& start : TrickyTexts()) {
        for (const auto& [text, keys] : {std::pair{start, plainKeys}, std::pair{start, escapedKeys},
                                         std::pair{start + "\n" + std::string(5000, ' '), plainKeys}}) {
            PDFDictEntries::ForgetWalked();
            std::vector<std::size_t> together(keys.size(), 0);
            PDFDictEntries::FindEach(text, keys, together);
            for (std::size_t k = 0; k < keys.size(); ++k) {
                EXPECT_EQ(together[k], PDFDictEntries::Find(text, keys[k], PDFDictEntries::Extent::KeyOnly).entry.keyEnd)
                    << "key " << keys[k] << " in " << text.substr(0, 120);
            }
        }
    }
}

// Every lookup of `keys` into `text`, with and without the value, and the closing, as one text.
std::string LookupsOf(const std::string& text, const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys) {
        for (auto extent : {PDFDictEntries::Extent::KeyOnly, PDFDictEntries::Extent::WithValue}) {
            const PDFDictEntries::Lookup l = PDFDictEntries::Find(text, key, extent);
            out += key + ":" + std::to_string(l.entry.keyStart) + "," + std::to_string(l.entry.keyEnd) + "," +
                   std::to_string(l.entry.valueEnd) + "," + std::to_string(l.closing) + "," + std::to_string(l.ranOut) +
                   " ";
        }
    }
    return out + "closing:" + std::to_string(PDFDictEntries::Closing(text));
}

// The quick walk reads a remembered copy through bitmaps of its bytes' classes, 64 bytes a word,
// made 16 or 32 bytes a step. Its lookups must be those of the token walk wherever tokens, keys and
// containers fall in those blocks, and whatever the text's length and last byte, closed or not.
// A text made to open with "<<" and two blanks is compared with itself with a comment in place of
// the blanks: the quick walk hands such a text over to the token walk at once, and every position
// stays where it was.
class QuickWalkAtBlockBoundaries : public ::testing::Test {
protected:
    const std::vector<std::string> keys_ = {"/A", "/B", "/C", "/D", "/E", "/N", "/X", "/R", "/V",
                                            "/Type", "/Rotate", "/Title", "/Ti#74le", "/"};

    void ExpectAgreement(const std::string& text) {
        const std::size_t open = text.find("<<  ");
        ASSERT_NE(open, std::string::npos) << text;
        std::string tokenWalked = text;
        tokenWalked.replace(open + 2, 2, "%\n");
        EXPECT_EQ(LookupsOf(text, keys_), LookupsOf(tokenWalked, keys_)) << Printable(text);
        EXPECT_TRUE(PDFByteClasses::ClassifiersAgree(text)) << Printable(text);
    }

    static std::string Printable(const std::string& text) {
        std::string out = "\"";
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F) {
                out += c;
            } else {
                out += "\\x" + std::string(1, "0123456789abcdef"[byte >> 4]) + "0123456789abcdef"[byte & 15];
            }
        }
        return out + "\" (" + std::to_string(text.size()) + " bytes)";
    }
};

// Each kind of entry placed so that it, its key or its value ends at every byte around the
// boundaries at 16, 32, 64 and 128; every text of lengths up to 140 cut from such a text.
TEST_F(QuickWalkAtBlockBoundaries, EntriesEndingAtEachByteAgree) {
    const std::vector<std::string> entries = {
        "/A 1",     "/B 12 0 R", "/C [ 0 0 612 792 ]", "/D << /E 1 /F [ /G ] >>", "/Type /Page", "/N (s)", "/X <ab>",
        "/R 1 0 r", "/V 1 2",    "/Ti#74le 2",         "/A<</B[1]>>",             "/E",          "/C [ (x) ]",
    };
    for (const std::string& entry : entries) {
        for (std::size_t pad = 0; pad < 140; ++pad) {
            for (const std::string& after : {std::string(" /Z 1 >>"), std::string(">>"), std::string(" >>\rendobj")}) {
                ExpectAgreement("<<  " + std::string(pad, ' ') + entry + after);
                ExpectAgreement("9 0 obj\r<<  " + std::string(pad, ' ') + entry + after);
            }
        }
    }
    const std::string page =
        "<<  /Contents 100003 0 R /MediaBox [ 0 0 595 842 ] /Parent 2 0 R /Resources << /Font 100004 0 R "
        "/ProcSet [ /PDF /Text ] >> /Rotate 0 /Type /Page /A/B/C(x)/D<ab>/E[<<>>]>>\rendobj";
    for (std::size_t length = 4; length <= page.size(); ++length) ExpectAgreement(page.substr(0, length));
}

// Every byte value last in a text, after each kind of token, and within one (a NUL is white space).
TEST_F(QuickWalkAtBlockBoundaries, EveryLastByteAgrees) {
    const std::vector<std::string> stems = {"<<  /A 1 /B ", "<<  /A 1 /B 2", "<<  /A [ 1 ", "<<  /A << /B ",
                                            "<<  /A 1 0 ", "<<  /A /N",    "<<  /A 1 >",  "<<  /A"};
    for (const std::string& stem : stems) {
        for (int byte = 0; byte < 256; ++byte) {
            const std::string last(1, static_cast<char>(byte));
            ExpectAgreement(stem + last);
            ExpectAgreement("<<  " + std::string(64 - stem.size() - 1, ' ') + stem.substr(4) + last);  // last at 63
            ExpectAgreement(stem + last + " /C 3 >>");
        }
    }
}

// Random dictionaries of usual and odd pieces, at random shifts, whole and cut short.
TEST_F(QuickWalkAtBlockBoundaries, RandomDictionariesAgree) {
    const std::vector<std::string> entries = {
        "/A 1",       "/B 12 0 R",  "/C [ 0 0 612 792 ]", "/D << /E 1 /F [ /G ] >>", "/Type /Page", "/N (s)",
        "/X <ab>",    "/R 1 0 r",   "/Ti#74le 2",         "/V 1 2",                  "/A<</B[1]>>", "/Rotate 90",
        "/C[(x)]",    "/D [ 1 >> ]", "/E",                "/B [[[[ 1 ]]]]",          "/N -0.5",     "/A 1 0 R5",
    };
    const std::vector<std::string> odd = {"%c\n", "1", ">>", "]", "/", "<", "(", "{", "#", "<<", "[", "\x01", "\xff"};
    const std::vector<std::string> blanks = {" ", "  ", "\r\n", std::string(1, '\0'), "\t", "", "\f", "     "};
    std::mt19937 random(20261213);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 3000; ++round) {
        // What comes before the own dictionary: an object's header, words with an "e" or not,
        // the keywords that end the walk, or tokens that are no words.
        const std::vector<std::string> before = {"",      "12 0 obj\r", "7 0 OBJ\n", "e 1 obj ",  "1 0 obj endobj ",
                                                 "stream\n", "1 0 obj STREAM ", "[ 1 ] ", "/X 1 ", "1 0 objx("};
        std::string text = std::string(pick(64), ' ') + before[pick(before.size())] + "<<  ";
        for (std::size_t part = pick(14); part > 0; --part) {
            text += pick(6) == 0 ? odd[pick(odd.size())] : entries[pick(entries.size())];
            text += blanks[pick(blanks.size())];
        }
        const std::vector<std::string> ends = {" >>", ">>", "", " >>\rendobj", ">> <</A 2>>"};
        text += ends[pick(ends.size())];
        ExpectAgreement(text);
        const std::size_t open = text.find("<<  ");
        if (round % 10 == 0) {
            for (std::size_t length = open + 4; length < text.size(); ++length) ExpectAgreement(text.substr(0, length));
        }
    }
}

// Containers end where they close wherever their bytes fall in the blocks the scan reads at once:
// random containers with long plain runs, strings and comments, at every shift within a block.
TEST(DictEntries, ContainersEndWhereTheyCloseAtEveryAlignment) {
    std::mt19937 random(12345);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::function<std::string(int)> container = [&](int depth) {
        const bool dictionary = pick(2) == 0;
        std::string text = dictionary ? "<<" : "[";
        for (int part = pick(6); part > 0; --part) {
            switch (pick(depth < 4 ? 6 : 4)) {
            case 0: text += " " + std::string(static_cast<std::size_t>(pick(40)), '7') + " 0 R"; break;
            case 1: text += " (a [string] with <angles> and \\) an escape)"; break;
            case 2: text += " % a comment ] >> [\n"; break;
            case 3: text += " /Name " + std::string(static_cast<std::size_t>(pick(20)), ' '); break;
            default: text += " " + container(depth + 1); break;
            }
        }
        return text + (dictionary ? " >>" : " ]");
    };
    for (int round = 0; round < 300; ++round) {
        const std::string text = container(0);
        for (std::size_t shift = 0; shift < 17; ++shift) {
            const std::string placed = std::string(shift, ' ') + text + " /Next 1";
            ASSERT_EQ(PDFDictEntries::ContainerEnd(placed, shift), shift + text.size()) << text;
        }
    }
}

}  // namespace
}  // namespace quillark
