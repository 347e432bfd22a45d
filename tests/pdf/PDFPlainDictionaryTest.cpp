// The quick lookup of an object's own entry must give what the one-pass reading and the dictionary
// walk give whenever it answers, and must leave to them what it cannot be sure of: strings and
// comments that hold the key, nested dictionaries with keys of their own, values that are names,
// unclosed containers, escapes. Positions against the 32-byte steps of its search matter too, and
// each way of looking at the bytes (a byte at a time, SSE2, the widest) gives the same answers.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PDFDictEntries.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectScanner.h"
#include "pdf/PDFPlainDictionary.h"
#include "pdf/PDFValueReader.h"

namespace quillark {
namespace {

// The value the dictionary walk finds after the key, raw (comments passed over); nothing when the
// key is not found.
std::optional<std::string> WalkValue(std::string_view text, std::string_view key) {
    const std::size_t after = PDFValueReader::AfterKey(text, key);
    if (after == PDFDictEntries::npos) return std::nullopt;
    return std::string(PDFLexer::ScanValue(text, after).Raw(text));
}

std::optional<std::string> Copy(std::optional<std::string_view> value) {
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

std::string Show(const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "nothing"; }

enum class Quick { Answers, LeavesIt };

struct LookupCase {
    const char* name;
    friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
    std::string text;
    Quick quick;
    std::optional<std::string> value;  // what the walk finds for /Type
};

class QuickLookupTable : public testing::TestWithParam<LookupCase> {};

constexpr PDFPlainDictionary::Machine kMachines[] = {PDFPlainDictionary::Machine::Portable,
                                                     PDFPlainDictionary::Machine::Baseline,
                                                     PDFPlainDictionary::Machine::Widest};

TEST_P(QuickLookupTable, AgreesWithTheWalkOrLeavesIt) {
    const LookupCase& c = GetParam();
    const auto walk = WalkValue(c.text, "/Type");
    EXPECT_EQ(walk, c.value) << "walk gave " << Show(walk);
    // Every way of looking at the bytes, with the entries at every shift against their 32-byte
    // steps, which begin after the dictionary's "<<" (blanks there change no answer).
    const std::size_t opening = c.text.find("<<");
    const std::size_t insertAt = opening == std::string::npos ? 0 : opening + 2;
    for (const auto machine : kMachines) {
        for (std::size_t shift = 0; shift < 32; ++shift) {
            std::string text = c.text;
            text.insert(insertAt, shift, ' ');
            const auto quick = Copy(PDFPlainDictionary::QuickValueSpan(text, "/Type", machine));
            const std::string where = "machine " + std::to_string(static_cast<int>(machine)) + ", shift " + std::to_string(shift);
            ASSERT_EQ(quick.has_value(), c.quick == Quick::Answers) << where << ": quick gave " << Show(quick);
            if (quick) {
                ASSERT_EQ(quick, walk) << where << ": quick gave " << Show(quick) << ", the walk " << Show(walk);
            }
        }
    }
    // Told where the usual header ends, as the measure tells it, it gives the same.
    std::int64_t headerEnd = 0;
    if (PDFObjectScanner::HeaderGeneration(c.text, 1, &headerEnd) >= 0 || PDFObjectScanner::HeaderGeneration(c.text, 3, &headerEnd) >= 0 ||
        PDFObjectScanner::HeaderGeneration(c.text, 100002, &headerEnd) >= 0) {
        EXPECT_EQ(Copy(PDFPlainDictionary::QuickValueSpan(c.text, "/Type", PDFPlainDictionary::Machine::Widest,
                                                          static_cast<std::size_t>(headerEnd))),
                  Copy(PDFPlainDictionary::QuickValueSpan(c.text, "/Type")));
    }
    if (const auto quick = Copy(PDFPlainDictionary::QuickValueSpan(c.text, "/Type"))) {
        EXPECT_EQ(quick, Copy(PDFPlainDictionary::ValueSpan(c.text, "/Type")));
    }
}

const std::string kPage =
    "<< /Contents 100003 0 R /MediaBox [ 0 0 595 842 ] /Parent 2 0 R /Resources << /Font 100004 0 R "
    "/ProcSet [ /PDF /Text ] >> /Rotate 0 /Type /Page >>";

INSTANTIATE_TEST_SUITE_P(
    PlainDictionary, QuickLookupTable,
    testing::Values(
        // The usual shapes, which it must answer: key first, key last after nested containers,
        // after a value that is a name pair, with no white space, in other letter case.
        LookupCase{"KeyFirst", "3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n", Quick::Answers, "/Page"},
        LookupCase{"KeyLastAfterContainers", "100002 0 obj\n" + kPage + "\nendobj\n", Quick::Answers, "/Page"},
        LookupCase{"AfterANameValue", "1 0 obj << /Tabs /S /Type /Page >> endobj", Quick::Answers, "/Page"},
        LookupCase{"NoWhiteSpace", "1 0 obj<</Kids[2 0 R]/Count 1/Type/Pages>>endobj", Quick::Answers, "/Pages"},
        LookupCase{"DoubledClosers", "1 0 obj << /R << /F << /A 1 >>>> /Type /Page >>", Quick::Answers, "/Page"},
        LookupCase{"NoHeader", "<< /Type /Catalog >>", Quick::Answers, "/Catalog"},
        LookupCase{"ValueAtTheEnd", "1 0 obj << /A 1 /Type /Page", Quick::Answers, "/Page"},
        LookupCase{"ValueNotAName", "1 0 obj << /Type (Page) >>", Quick::Answers, "(Page)"},
        LookupCase{"ValueADictionary", "1 0 obj << /Type << /A (x) >> >>", Quick::Answers, "<< /A (x) >>"},
        // A key that is someone else's: the key inside a nested dictionary or array, a name that
        // is a value, a longer name, the key only in a string after the real one.
        LookupCase{"NestedKeyFirst", "1 0 obj << /R << /Type /Font >> /Type /Page >>", Quick::Answers, "/Page"},
        LookupCase{"InArray", "1 0 obj << /A [ /Type /X ] /Type /Page >>", Quick::Answers, "/Page"},
        LookupCase{"NameAsValue", "1 0 obj << /S /Type /Type /Page >>", Quick::Answers, "/Page"},
        LookupCase{"NameRunKeyValueKey", "1 0 obj << /A /B /C /Type /Type /Page >>", Quick::Answers, "/Page"},
        LookupCase{"LongerName", "1 0 obj << /Types 1 /Type /Page >>", Quick::Answers, "/Page"},
        LookupCase{"StringAfterKey", "1 0 obj << /Type /Page /T (x) >>", Quick::Answers, "/Page"},
        LookupCase{"NestedOnly", "1 0 obj << /R << /Type /Font >> >>", Quick::LeavesIt, std::nullopt},
        LookupCase{"Absent", "1 0 obj << /A 1 >> endobj", Quick::LeavesIt, std::nullopt},
        // What it must leave to the walk: a string, comment, hex string or escape before the key,
        // a stray or mismatched closer, a container that never closes, a first item that is no
        // name, a dictionary that ends first, a key at the very end, nesting too deep; and the
        // key's letters or an escape after it, where a later entry of it could be.
        LookupCase{"StringHoldsKey", "1 0 obj << /T (/Type /X) /Type /Page >>", Quick::LeavesIt, "/Page"},
        // 35 bytes after the "<<": a full step of the search (which needs the key's last bytes
        // past it) does not fit, and the text's last 32 bytes begin after the string.
        LookupCase{"StringBeforeTheLastStep", "1 0 obj <</() /Type /Page                  >>", Quick::LeavesIt, "/Page"},
        LookupCase{"StringHoldsParen", "1 0 obj << /T (a\\) /Type /X) /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"CommentHoldsKey", "1 0 obj << %/Type /X\n /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"HexString", "1 0 obj << /ID <AB> /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"EscapedName", "1 0 obj << /Ty#70e /X /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"KeyGivenTwice", "1 0 obj << /Type /Pages /A [ /Type ] /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"KeyGivenTwiceLastWithoutValue", "1 0 obj << /Type /Page /Type >>", Quick::LeavesIt, ">>"},
        LookupCase{"EscapedNameAfterKey", "1 0 obj << /Type /Page /Ty#70e /X >>", Quick::LeavesIt, "/X"},
        LookupCase{"KeyInAStringAfterIt", "1 0 obj << /Type /Page /T (/Type /X) >>", Quick::LeavesIt, "/Page"},
        LookupCase{"Brace", "1 0 obj << /F { 1 } /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"StrayCloser", "1 0 obj << /A 1 ] /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"Mismatched", "1 0 obj << /A [ 1 >> /Type /Page ] >>", Quick::LeavesIt, std::nullopt},
        LookupCase{"LoneGreater", "1 0 obj << /A > /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"TripleLess", "1 0 obj << /A <<< /B 1 >> /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"NeverCloses", "1 0 obj << /A [ /Type /X", Quick::LeavesIt, std::nullopt},
        LookupCase{"FirstItemNoName", "1 0 obj << 5 /Type /Page >>", Quick::LeavesIt, "/Page"},
        LookupCase{"EndsBeforeKey", "1 0 obj << /A 1 >> /Type /Page", Quick::LeavesIt, std::nullopt},
        LookupCase{"KeyAtTheEnd", "1 0 obj << /A 1 /Type", Quick::LeavesIt, ""},
        LookupCase{"TooDeep", "1 0 obj << /A " + std::string(40, '[') + std::string(40, ']') + " /Type /Page >>",
                   Quick::LeavesIt, "/Page"},
        LookupCase{"Stream", "1 0 obj\nstream\n<< /Type /Page >>", Quick::LeavesIt, std::nullopt}));

// Texts put together from pieces that trouble a dictionary reading, each with its entries at every
// shift against the search's steps: whenever the quick lookup answers, the one-pass reading and the
// walk agree, and every way of looking at the bytes gives the same.
TEST(PlainDictionary, QuickLookupAgreesOnMixedTexts) {
    const std::vector<std::string> pieces = {
        "/Type", "/Page", "/Pages", "/A", "/Types", " ", "\n", "\r\n", "0", "12", "R", "<<", ">>", "[", "]",
        "(s /Type)", "(a\\))", "%c /Type\n", "<41>", "/T#79pe", "{", "}", "/", "!", "'", "<<<", ">>>>",
        "/Type /Page", "[ /Type /X ]", "<< /Type /Font >>",
    };
    std::mt19937 random(20261213);
    int answered = 0;
    for (int round = 0; round < 16000; ++round) {
        std::string entries;
        const int count = 1 + static_cast<int>(random() % 14);
        for (int i = 0; i < count; ++i) {
            entries += pieces[random() % pieces.size()];
            if (random() % 3 != 0) entries += ' ';
        }
        if (random() % 2 == 0) entries += ">>\nendobj\n";
        for (std::size_t shift = 0; shift < 32; ++shift) {
            const std::string text = "7 0 obj\n<<" + std::string(shift, ' ') + entries;
            const auto quick = Copy(PDFPlainDictionary::QuickValueSpan(text, "/Type"));
            for (const auto machine : kMachines)
                ASSERT_EQ(Copy(PDFPlainDictionary::QuickValueSpan(text, "/Type", machine)), quick) << text;
            if (!quick) continue;
            ++answered;
            ASSERT_EQ(quick, Copy(PDFPlainDictionary::ValueSpan(text, "/Type"))) << text;
            ASSERT_EQ(quick, WalkValue(text, "/Type")) << text;
        }
    }
    EXPECT_GT(answered, 10000);  // the texts reach the quick lookup's answers, not only its refusals
}

}  // namespace
}  // namespace quillark
