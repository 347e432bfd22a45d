// Which names are the program's own working names: only those of the exact form it writes, every
// field checked. Any other name, even one starting ".quillark-", is a user's file.
#include <string>

#include <gtest/gtest.h>

#include "framework/files/PrivateName.h"

namespace fw {
namespace {

const std::string kMachine = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const std::string kBoot = "aabbccddeeff00112233445566778899";
const std::string kOwner = kMachine + "." + kBoot + ".4026531836.4242.123456";

TEST(PrivateNameTest, OnlyTheExactFormTheProgramWritesIsPrivate) {
    const struct {
        const char* why;
        std::string name;
        bool isPrivate;
        // A null own name means Parse must give nothing for this row; the loop compares
        // has_value() against it.
        const char* ownName;  // what Parse gives, when it gives anything
    } cases[] = {
        {"a set-aside name", ".quillark-" + kOwner + "-7-report.pdf.going", true, "report.pdf"},
        {"a copy's name", ".quillark-" + kOwner + "-1-a-b.pdf.coming", true, "a-b.pdf"},
        {"the older form, without machine and namespace", ".quillark-aabbccddeeff.4242.123456-3-a.pdf.going", true,
         "a.pdf"},
        {"the older form, its boot unknown", ".quillark-0.4242.123456-3-a.pdf.coming", true, "a.pdf"},
        {"a replacement being written", ".quillark-0123456789ab.tmp", true, nullptr},
        {"any text as the boot", ".quillark-notaboot.1.2-3-notes.txt.coming", false, nullptr},
        {"a boot of one letter", ".quillark-x.1.1-1-keep.pdf.coming", false, nullptr},
        {"a boot of three letters", ".quillark-abc.1.2-3-report.pdf.going", false, nullptr},
        {"the machine id too short", ".quillark-" + kMachine.substr(1) + "." + kBoot + ".1.2.3-4-a.pdf.going", false,
         nullptr},
        {"upper-case hex", ".quillark-0F1E2D3C4B5A69788796A5B4C3D2E1F0." + kBoot + ".1.2.3-4-a.pdf.going", false,
         nullptr},
        {"a process id with a leading zero", ".quillark-" + kMachine + "." + kBoot + ".1.02.3-4-a.pdf.going", false,
         nullptr},
        {"process id 0", ".quillark-" + kMachine + "." + kBoot + ".1.0.3-4-a.pdf.going", false, nullptr},
        {"a process id past any", ".quillark-" + kMachine + "." + kBoot + ".1.2147483648.3-4-a.pdf.going", false,
         nullptr},
        {"a start time past 64 bits", ".quillark-" + kMachine + "." + kBoot + ".1.2.18446744073709551616-4-a.pdf.going",
         false, nullptr},
        {"serial 0", ".quillark-" + kOwner + "-0-a.pdf.going", false, nullptr},
        {"a serial with a leading zero", ".quillark-" + kOwner + "-01-a.pdf.going", false, nullptr},
        {"a field too many", ".quillark-" + kOwner + ".5-1-a.pdf.going", false, nullptr},
        {"no own name", ".quillark-" + kOwner + "-1-.going", false, nullptr},
        {"'..' as own name", ".quillark-" + kOwner + "-1-...going", false, nullptr},
        {"another ending", ".quillark-" + kOwner + "-1-a.pdf.gone", false, nullptr},
        {"an ending in capitals", ".quillark-" + kOwner + "-1-a.pdf.GOING", false, nullptr},
        {"a user's PDF", ".quillark-notes.pdf", false, nullptr},
        {"a replacement's form with eleven digits", ".quillark-0123456789a.tmp", false, nullptr},
        {"a name of the older older form", ".quillark-123-4-1.going", false, nullptr},
    };
    // One test runs every row, so SCOPED_TRACE tags each failure with the row's reason as well as
    // the name printed after the check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PrivateName::IsPrivate(c.name), c.isPrivate) << c.name;
        const auto parsed = PrivateName::Parse(c.name);
        // Every row except the ".tmp" replacement has IsPrivate and Parse agreeing: the
        // replacement is private but has no own name, so Parse gives nothing for it.
        EXPECT_EQ(parsed.has_value(), c.ownName != nullptr) << c.name;
        // The own name is compared only when a value was both expected and given, so a wrong
        // presence fails once at the check above instead of dereferencing an empty result.
        if (parsed && c.ownName != nullptr) {
            EXPECT_EQ(parsed->ownName, c.ownName);
        }
    }
}

// Whatever For writes must read back through Parse with the same kind and with ThisProcess() as
// owner, and it must fit the 255-byte limit for a file name.
TEST(PrivateNameTest, WhatForGivesReadsBackWithItsOwnerAndNameWithinTheLimit) {
    for (const auto kind : {PrivateName::Kind::SetAside, PrivateName::Kind::Copy}) {
        // Three own names: a short one; one of 254 characters that cannot fit beside the prefix,
        // owner fields and ending within 255 bytes; and one holding "-1-", the same text that
        // separates the serial in the name, to show Parse does not split there.
        for (const std::string& own : {std::string("a.pdf"), std::string(250, 'y') + ".pdf", std::string("x-1-y.pdf")}) {
            const std::string name = PrivateName::For(kind, own);
            EXPECT_LE(name.size(), 255u);
            const auto parsed = PrivateName::Parse(name);
            ASSERT_TRUE(parsed) << name;
            EXPECT_TRUE(PrivateName::IsPrivate(name));
            EXPECT_EQ(parsed->kind, kind);
            EXPECT_EQ(parsed->owner, PrivateName::ThisProcess());
            // Only short own names are compared: the long one must be shortened to meet the limit,
            // and the test fixes no rule for how.
            if (own.size() < 100) {
                EXPECT_EQ(parsed->ownName, own);
            }
        }
    }
}

}  // namespace
}  // namespace fw
