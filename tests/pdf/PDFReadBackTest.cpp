// Reading back what the writer writes anew: whole objects and trailers pass; a value cut or run
// on, a header that names another object, or bytes that would run into the next object do not.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "pdf/PDFReadBack.h"

namespace quillark {
namespace {

// Joins times copies of piece; a count of zero or less gives an empty string.
std::string Repeated(std::string_view piece, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += piece;
    return out;
}

// Nestings past 64 levels, where the open containers no longer fit a word.
const std::string kDeepArrays = Repeated("[", 70) + Repeated("]", 70);
// Seventy levels of /A keys around a single 1. With two levels it would read << /A << /A 1 >> >>.
const std::string kDeepDictionaries = Repeated("<< /A ", 70) + "1" + Repeated(" >>", 70);
// Strings past the length a text is classified up to, and past the stride a long one yields at.
const std::string kLongString = "(" + Repeated("a\\)b\\\\(c) ", 12000) + ")";
// Two hundred repeats of three entries, so the keys /K, /L and /M each occur 200 times. In [1 2 3
// R 4], "2 3 R" forms one reference between the integers 1 and 4, as the row on references among
// integers also expects.
const std::string kLongDictionary = "<<" + Repeated(" /K 1 0 R /L [1 2 3 R 4] /M (x)", 200) + " >>";

// Each row is checked as object 5 at the given generation. A whole object must give an empty
// problem, and a faulty one a message whose wording holds the row's fragment.
TEST(ReadBack, Objects) {
    const struct {
        const char* name;
        std::string text;  // object 5 of generation 0 unless the header says 3
        // The generation the check expects is 3 only where the header says "5 3 obj". The row with
        // "5 1 obj" is checked against 0 and so must fail.
        int generation;
        const char* problem;  // "" when whole, else a part of the reason
    } cases[] = {
        {"a dictionary", "5 0 obj\r<< /A 1 >>\rendobj\r", 0, ""},
        {"closers inside strings", "5 0 obj << /A (a>>b]) /B [1 (x]) <00ff> 2 0 R] /C << /D null >> >> endobj\r", 0, ""},
        {"white space, comments, a generation", " \r\n5 3 obj\r[ 1 2 0 R true false /N -3.5 +.5 ] % c\rendobj\r\n", 3, ""},
        {"escaped parentheses and nested ones", "5 0 obj (a\\)b (c) \\() endobj\r", 0, ""},
        {"a stream whose data holds keywords", "5 0 obj<</Length 20>>stream\r\nxx endobj >> ( %\r\nendstream\rendobj\r", 0, ""},
        {"a comment after endobj that ends", "5 0 obj 42 endobj % last\r", 0, ""},
        {"a dictionary in a dictionary, no blanks", "5 0 obj<</A<</B[/C]>>/D(e)>>endobj\r", 0, ""},
        {"arrays nested deeply", "5 0 obj " + kDeepArrays + " endobj\r", 0, ""},
        {"dictionaries nested deeply", "5 0 obj " + kDeepDictionaries + " endobj\r", 0, ""},
        {"a long string with escapes", "5 0 obj " + kLongString + " endobj\r", 0, ""},
        {"a long dictionary", "5 0 obj " + kLongDictionary + " endobj\r", 0, ""},
        {"comments between all tokens", "5 0 obj<<%a\r/A%b\n1%c\r\n0%d\rR/B[%e\r1%f\n]>>%g\rendobj\r", 0, ""},
        {"a reference over lines", "5 0 obj << /A 1\r\n0\rR /B [2\n0\nR] >> endobj\r", 0, ""},
        {"references among integers in an array", "5 0 obj [1 2 3 R 4 5 6 7 R 8] endobj\r", 0, ""},
        {"a reference as the whole value", "5 0 obj 12 0 R endobj\r", 0, ""},
        {"a name with a code and other bytes", "5 0 obj << /A#20B /C{} /D /#2F >> endobj\r", 0, ""},
        {"a NUL between tokens", std::string("5 0 obj [1\0 2] endobj\r", 23), 0, ""},
        {"a header number with leading zeros", "0005 00 obj 1 endobj\r", 0, ""},

        {"a string that does not close", "5 0 obj << /A (open >> endobj\r", 0, "a string does not close"},
        {"a dictionary that does not close", "5 0 obj << /A 1 endobj\r", 0, "a dictionary key is not a name"},
        {"two numbers for one value", "5 0 obj << /D 2 3 >> endobj\r", 0, "a dictionary key is not a name, at \"3 >> endobj"},
        {"a key without a value", "5 0 obj << /A >> endobj\r", 0, "a dictionary key has no value"},
        {"an array that does not close", "5 0 obj [1 2 (x]) endobj\r", 0, "\"endobj\" is no value"},
        {"a hex string of other bytes", "5 0 obj << /A <1g> >> endobj\r", 0, "a hex string holds \"g"},
        {"a hex string with blanks and line ends", "5 0 obj << /A <4 1\r\n42\t> /B [<0102 0304> <0506\n0708>] >> endobj\r", 0, ""},
        {"a hex string cut", "5 0 obj << /A <12 /B 1 >> endobj\r", 0, "a hex string does not close"},
        {"a word that is no value", "5 0 obj << /A inf >> endobj\r", 0, "\"inf\" is no value"},
        {"a number with two points", "5 0 obj [1.2.3] endobj\r", 0, "\"1.2.3\" is no value"},
        {"a sign alone", "5 0 obj [-] endobj\r", 0, "\"-\" is no value"},
        {"a point alone", "5 0 obj [+.] endobj\r", 0, "\"+.\" is no value"},
        {"a number run into a brace", "5 0 obj [1{] endobj\r", 0, "\"1{\" is no value"},
        {"an R alone", "5 0 obj [R] endobj\r", 0, "\"R\" is no value"},
        {"an R after one integer", "5 0 obj [1 R] endobj\r", 0, "\"R\" is no value"},
        {"an R after a reference", "5 0 obj [1 0 R 0 R] endobj\r", 0, "\"R\" is no value"},
        {"an R after a signed generation", "5 0 obj [1 +0 R] endobj\r", 0, "\"R\" is no value"},
        {"an R apart from its integers by a container", "5 0 obj [1 0 [] R] endobj\r", 0, "\"R\" is no value"},
        {"a generation where a key must be", "5 0 obj << /A 1 0 /B 2 >> endobj\r", 0, "a dictionary key is not a name, at \"0 /B 2 >> endobj"},
        {"a lower-case r", "5 0 obj << /A 1 0 r >> endobj\r", 0, "a dictionary key is not a name, at \"0 r >> endobj"},
        {"arrays nested deeply, one left open", "5 0 obj " + kDeepArrays.substr(0, kDeepArrays.size() - 1) + " endobj\r", 0, "\"endobj\" is no value"},
        {"a long string that does not close", "5 0 obj " + kLongString.substr(0, kLongString.size() - 1) + "\\", 0, "a string does not close"},
        {"a long dictionary left open", "5 0 obj " + kLongDictionary.substr(0, kLongDictionary.size() - 3) + " endobj\r", 0,
         "a dictionary key is not a name, at \"endobj"},
        {"a header number past the largest", "99999999999999999999 0 obj 1 endobj\r", 0, "it does not begin"},
        {"a brace", "5 0 obj {1} endobj\r", 0, "a stray"},
        {"a closer that closes nothing", "5 0 obj ] endobj\r", 0, "a stray"},
        {"no value", "5 0 obj\rendobj\r", 0, "is no value"},
        {"another number", "6 0 obj << >> endobj\r", 0, "it does not begin \"5 0 obj\""},
        {"another generation", "5 1 obj << >> endobj\r", 0, "it does not begin \"5 0 obj\""},
        {"a keyword in capitals", "5 0 OBJ << >> endobj\r", 0, "it does not begin"},
        // Comments are white space in the header as anywhere: every reader takes them so.
        {"a comment before the header", "%c\r5 0 obj << >> endobj\r", 0, ""},
        {"comments between the header's words", "5 %c\r0 %d\nobj << >> endobj\r", 0, ""},
        {"a comment that runs on over the header", "5 %c 0 obj << >> endobj\r", 0, "it does not begin"},
        {"no endobj", "5 0 obj << >>\r", 0, "not \"endobj\""},
        {"something between the value and endobj", "5 0 obj << >> ) endobj\r", 0, "after its value comes \") endobj"},
        {"endstream and endobj run together", "5 0 obj << /Length 3 >> stream\r\nabc\r\nendstreamendobj\r", 0, "\"endstream\" runs on into \"endobj"},
        {"data on the line of stream", "5 0 obj << /Length 3 >> stream abc\r\nendstream\r\nendobj\r", 0, "its stream's data begins on the line of \"stream\""},
        {"a stream without its end", "5 0 obj << /Length 3 >> stream\r\nabc\r\nendobj\r", 0, "no \"endstream\""},
        {"a stream after no dictionary", "5 0 obj [ ] stream\r\nabc\r\nendstream endobj\r", 0, "not \"endobj\""},
        {"endobj runs into the next object", "5 0 obj << >> endobj", 0, "nothing ends the line"},
        {"a comment runs into the next object", "5 0 obj << >> endobj % c", 0, "a comment after \"endobj\" runs on"},
        {"bytes after endobj", "5 0 obj << >> endobj x\r", 0, "\"x \" follows \"endobj\""},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the row's name to every failure below it in this pass of the loop.
        SCOPED_TRACE(c.name);
        // Comments in the header count as white space, so "%c" and a line end between the words
        // passes. "5 %c 0 obj" fails because the comment runs to the line end and takes "0 obj"
        // with it.
        const std::string problem = PDFReadBack::ObjectProblem(c.text, 5, c.generation);
        // An empty fragment marks a row that must read back whole.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            // rfind with a start of 0 can only match at the beginning, so this checks that the
            // message starts with the fixed prefix. The row's fragment may stand anywhere after
            // it, and several rows share one, such as "a stray" for a brace and for a closer that
            // closes nothing.
            EXPECT_EQ(problem.rfind("object 5 does not read back whole: ", 0), 0u) << problem;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

// Each row holds one value text and whether it must count as whole. "1 % runs on" fails because
// its comment never ends at a line end. "(a\\\\)" passes where "(a\\)" fails, because the doubled
// backslash escapes itself and leaves the parenthesis to close the string. "<a b>" passes but "<a
// %b>" does not.
TEST(ReadBack, WholeValues) {
    // The pointers into the long constants stay valid because those strings live for the whole
    // program. kDeepArrays.c_str() + 1 drops the first "[", leaving one "]" that closes nothing.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {" 12 0 R ", true}, {"<< /A (>>) >>", true}, {"[1 % c\r 2]\r", true}, {"(a) % c\r", true},
        {"", false}, {"1 2", false}, {"(open", false}, {"{", false}, {"<abqd>", false}, {"<< /A >>", false},
        {"1 % runs on", false}, {"[1] ]", false}, {"/A /B", false}, {"(a\\)", false}, {"(a(b)", false}, {"(a\\\\)", true},
        {"/Name", true}, {"/A#20B", true}, {"1 0 R", true}, {"1 0", false}, {"1 0 R R", false}, {"[1 2 3 R]", true},
        {"+.5", true}, {"-", false}, {"R", false}, {"true", true}, {"nul", false}, {"<>", true}, {"<a b>", true}, {"<a %b>", false},
        {kDeepArrays.c_str(), true}, {kDeepDictionaries.c_str(), true}, {kLongString.c_str(), true},
        {kLongDictionary.c_str(), true}, {kDeepArrays.c_str() + 1, false},
    };
    for (const auto& [text, whole] : cases) EXPECT_EQ(PDFReadBack::IsWholeValue(text), whole) << text;
}

TEST(ReadBack, Trailers) {
    // The tail every whole trailer ends with; its 123 matches the table offset the check is given.
    const std::string end = "startxref\r123\r%%EOF\r";
    const struct {
        const char* name;
        std::string text;
        // As for objects, empty means the trailer must read back whole, otherwise it is a fragment
        // of the reason.
        const char* problem;
    } cases[] = {
        {"the writer's form", "trailer\r<<\r/Size 6\r/Root 1 0 R\r/Info << /Title (a>>) >>\r/ID [<0A><0B>]\r>>\r" + end, ""},
        {"a string that does not close", "trailer\r<<\r/Size 6\r/Info << /Title (open >>\r>>\r" + end, "a string does not close"},
        {"a dictionary cut", "trailer\r<<\r/Size 6\r/Info << /Title (a) \r" + end, "a dictionary key is not a name"},
        {"no dictionary", "trailer\r[ ]\r" + end, "no dictionary follows"},
        {"no startxref", "trailer\r<< >>\r123\r%%EOF\r", "not \"startxref\""},
        {"another offset", "trailer\r<< >>\rstartxref\r124\r%%EOF\r", "startxref does not name the table"},
        {"an offset past the largest", "trailer\r<< >>\rstartxref\r18446744073709551739\r%%EOF\r", "startxref does not name the table"},
        {"a long dictionary", "trailer\r" + kLongDictionary + "\r" + end, ""},
        {"no end marker", "trailer\r<< >>\rstartxref\r123\r", "does not end in \"%%EOF\""},
        {"bytes after the end marker", "trailer\r<< >>\r" + end + "x", "\"x\" follows \"%%EOF\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 123 stands for where the cross-reference table was written. startxref must name exactly
        // that offset, so the row giving 124 fails.
        const std::string problem = PDFReadBack::TrailerProblem(c.text, 123);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            // The same starts-with test as for objects, with the trailer's own prefix.
            EXPECT_EQ(problem.rfind("the trailer does not read back whole: ", 0), 0u) << problem;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

}  // namespace
}  // namespace quillark
