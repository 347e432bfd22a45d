// The script engine's language: expressions in the three-line form the program hands it, whole
// scripts, and the engine's life cycle (Reset, Run, events). Each row names what it would catch.
#include "framework/script/RbScript.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/ScriptRecorder.h"

namespace quillark::test {

using namespace fw;
namespace {

// Written as raw UTF-8 bytes so the cases do not depend on the source file's encoding; each is a
// two-byte sequence, which lets the Len, Right, Asc and Uppercase rows tell counting by character
// from counting by byte.
const std::string e = "\xC3\xA9";  // é
const std::string E = "\xC3\x89";  // É

// One row: a setting text that is wrapped into a script by ExpressionScript, and the single print
// it must produce.
struct ValueCase {
    const char* name;
    std::string expression;  // a setting text, "=" included
    std::string expected;    // what the script prints
};

// Runs one row in a fresh recorder, and fails the row on any error event or on anything but
// exactly one print.
void ExpectPrints(const ValueCase& c) {
    SCOPED_TRACE(c.name);
    ScriptRecorder script;
    script.RunSource(ExpressionScript(c.expression));
    for (const ScriptEvent& error : script.errors) ADD_FAILURE() << "unexpected error: " << error.message;
    // ASSERT only returns from this helper, so a row with no print stops here without reading
    // printed[0], and the calling loop goes on to the next row.
    ASSERT_EQ(script.printed.size(), 1u) << c.expression;
    EXPECT_EQ(script.printed[0], c.expected) << "got " << script.printed[0] << ", expected " << c.expected;
}

TEST(ScriptExpressions, ArithmeticAndNumberText) {
    const ValueCase cases[] = {
        {"no blank before =", "=1+2", "3"},
        {"blanks before = stand between the name and =", "   = 1 + 2", "3"},
        {"a tab is a blank", "\t=\t4", "4"},
        {"box arithmetic keeps whole numbers plain", "= 612 - 36", "576"},
        {"decimal box value", "= 595.276 - 36", "559.276"},
        {"division of whole numbers that divides evenly", "= 612 / 2", "306"},
        {"division gives a fraction", "= 1 / 4", "0.25"},
        {"shortest text that reads back the same", "= 0.1 + 0.2", "0.30000000000000004"},
        {"integer division truncates", "= 7 \\ 2", "3"},
        {"integer division truncates toward zero", "= -7 \\ 2", "-3"},
        {"integer division of doubles", "= 7.5 \\ 2", "3"},
        {"mod keeps the sign of the dividend", "= -7 mod 3", "-1"},
        {"mod of doubles", "= 7.5 mod 2", "1.5"},
        {"power", "= 2 ^ 10", "1024"},
        {"power is left-associative as in BASIC", "= 2 ^ 3 ^ 2", "64"},
        {"minus binds looser than power", "= -2 ^ 2", "-4"},
        {"negative exponent", "= 2 ^ -1", "0.5"},
        {"* before +", "= 1 + 2 * 3", "7"},
        {"parentheses", "= (1 + 2) * 3", "9"},
        {"- is left-associative", "= 10 - 4 - 3", "3"},
        {"mod binds looser than *", "= 7 mod 4 * 2", "7"},
        {"\\ binds looser than *", "= 8 \\ 2 * 2", "2"},
        {"exponent literal", "= 1e3", "1000"},
        {"leading point", "= .5", "0.5"},
        {"small fraction", "= 1.5e-3", "0.0015"},
        {"whole-number overflow goes on as a double", "= 9223372036854775807 + 1", "9223372036854775808"},
        {"literal past 64 bits", "= 99999999999999999999", "100000000000000000000"},
        {"unary plus", "= +5", "5"},
        {"double negation", "= - -5", "5"},
    };
    for (const ValueCase& c : cases) ExpectPrints(c);
}

TEST(ScriptExpressions, TextComparisonAndLogic) {
    // The short-circuit rows rely on division by zero being a run-time error, as a later test
    // shows, so a printed value proves the right side or the other branch never ran. In "\"a\" & 1
    // = \"a1\"" the join comes first, giving "a1" = "a1", which is True.
    const ValueCase cases[] = {
        {"& joins a text and a number", "= \"Page \" & 3", "Page 3"},
        {"+ joins two texts", "= \"a\" + \"b\"", "ab"},
        {"doubled quote is one quote", "= \"say \"\"hi\"\"\"", "say \"hi\""},
        {"doubled quotes first, last and alone", "= \"\"\"a\"\"\" & \"\"\"\"", "\"a\"\""},
        {"empty text", "= \"\"", ""},
        {"& converts doubles and Booleans", "= \"x\" & 1.5 & true", "x1.5True"},
        {"& binds tighter than =", "= \"a\" & 1 = \"a1\"", "True"},
        {"text equality ignores case", "= \"ABC\" = \"abc\"", "True"},
        {"text order ignores case", "= \"a\" < \"B\"", "True"},
        {"whole number equals double", "= 1 = 1.0", "True"},
        {"<>", "= 2 <> 3", "True"},
        {">=", "= 3 >= 3", "True"},
        {"<=", "= 4 <= 3", "False"},
        {"Booleans compare with =", "= true = false", "False"},
        {"not binds looser than =", "= not 1 = 2", "True"},
        {"and binds tighter than or", "= true or true and false", "True"},
        {"and before or, left to right", "= false and true or true", "True"},
        {"and skips its right side when the left is false", "= false and (1 / 0 = 1)", "False"},
        {"or skips its right side when the left is true", "= true or (1 \\ 0 = 1)", "True"},
        {"IIf evaluates only the branch it takes", "= IIf(2 > 1, \"yes\", 1 / 0)", "yes"},
        {"IIf else branch", "= IIf(2 < 1, 1 / 0, \"no\")", "no"},
        {"keywords and functions ignore case", "= LEN(\"abc\") + len(\"d\") + 1 MOD 5", "5"},
        {"TRUE in upper case", "= TRUE", "True"},
        {"' starts a comment", "= 1 + 1 ' two", "2"},
        {"// starts a comment", "= 1 // one", "1"},
        {"a quote inside a text is no comment", "= \"it's\"", "it's"},
        {"UTF-8 text passes unchanged", "= \"caf" + e + "\"", "caf" + e},
    };
    for (const ValueCase& c : cases) ExpectPrints(c);
}

TEST(ScriptExpressions, Functions) {
    std::string manyValues;
    // Builds "1, 2, ..., 300", a call with 300 arguments, so that an argument count kept in a
    // single byte would wrap.
    for (int i = 1; i <= 300; ++i) manyValues += (i > 1 ? ", " : "") + std::to_string(i);
    // The typical setting traced: Val("12") + 1 = 13, Format(13, "000") = "013", and
    // Left("abcdef", 3) = "abc", which Uppercase turns into "ABC". InStr positions count from 1,
    // so InStr(4, "abcabc", "b") finds the second b at 5. Format(-3.25, "-0.0") rounds the
    // magnitude half away from zero, giving -3.3.
    const ValueCase cases[] = {
        {"the typical setting", "=\"Page \" & Format(Val(\"12\") + 1, \"000\") & \" of \" & Uppercase(Left(\"abcdef\", 3))",
         "Page 013 of ABC"},
        {"Len counts characters", "= Len(\"h" + e + "llo\")", "5"},
        {"Len of a number is the length of its text", "= Len(12345)", "5"},
        {"Left", "= Left(\"abcdef\", 3)", "abc"},
        {"Left with a negative count", "= Left(\"abc\", -1)", ""},
        {"Right", "= Right(\"abcdef\", 2)", "ef"},
        {"Right counts characters", "= Right(\"ab" + e + "\", 1)", e},
        {"Mid with a length", "= Mid(\"abcdef\", 2, 3)", "bcd"},
        {"Mid to the end", "= Mid(\"abcdef\", 3)", "cdef"},
        {"Mid past the end", "= Mid(\"abc\", 9)", ""},
        {"Mid with a double position truncates", "= Mid(\"abcdef\", 2.9, 1)", "b"},
        {"InStr ignores case", "= InStr(\"Hello\", \"LL\")", "3"},
        {"InStr with a start", "= InStr(4, \"abcabc\", \"b\")", "5"},
        {"InStr not found", "= InStr(\"abc\", \"z\")", "0"},
        {"Uppercase of Latin letters", "= Uppercase(\"" + e + "t" + e + "\")", E + "T" + E},
        {"Lowercase", "= Lowercase(\"ABC\")", "abc"},
        {"Titlecase", "= Titlecase(\"hello wORLD\")", "Hello World"},
        {"Trim", "= \"[\" & Trim(\"  a b  \") & \"]\"", "[a b]"},
        {"LTrim", "= LTrim(\"  a \") & \"]\"", "a ]"},
        {"RTrim", "= \"[\" & RTrim(\" a  \")", "[ a"},
        {"Replace replaces the first match", "= Replace(\"a-b-c\", \"-\", \"+\")", "a+b-c"},
        {"ReplaceAll replaces every match", "= ReplaceAll(\"a-b-c\", \"-\", \"+\")", "a+b+c"},
        {"ReplaceAll ignores case", "= ReplaceAll(\"xXx\", \"x\", \"y\")", "yyy"},
        {"ReplaceAll with an empty find", "= ReplaceAll(\"abc\", \"\", \"y\")", "abc"},
        {"ReplaceAll that shrinks", "= ReplaceAll(\"aXbXc\", \"x\", \"\")", "abc"},
        {"NthField", "= NthField(\"a,b,c\", \",\", 2)", "b"},
        {"NthField out of range", "= NthField(\"a,b,c\", \",\", 4)", ""},
        {"CountFields", "= CountFields(\"a,b,c\", \",\")", "3"},
        {"Str of a double", "= Str(12.5)", "12.5"},
        {"Str of a whole double", "= Str(2.0)", "2"},
        {"CStr of a Boolean", "= CStr(false)", "False"},
        {"Val reads a leading number", "= Val(\"12abc\") + 1", "13"},
        {"Val with blanks, sign and exponent", "= Val(\"  -3.5e1\")", "-35"},
        {"Val of no number is 0", "= Val(\"abc\")", "0"},
        {"Val reads a point, never a comma", "= Val(\"1,5\")", "1"},
        {"CDbl reads a whole number text", "= CDbl(\" 2.5 \") * 2", "5"},
        {"CDbl of a number", "= CDbl(3) / 2", "1.5"},
        {"Format pads with zeros", "= Format(5, \"000\")", "005"},
        {"Format groups thousands", "= Format(1234.5, \"#,##0.00\")", "1,234.50"},
        {"Format's negative section", "= Format(-3, \"0;(0)\")", "(3)"},
        {"Format's - section", "= Format(-3.25, \"-0.0\")", "-3.3"},
        {"Abs", "= Abs(-5)", "5"},
        {"Abs of a double", "= Abs(-2.5)", "2.5"},
        {"Round half away from zero", "= Round(2.5) & \" \" & Round(-2.5)", "3 -3"},
        {"Floor", "= Floor(-1.5)", "-2"},
        {"Ceil", "= Ceil(1.2)", "2"},
        {"Min of several", "= Min(3, 1, 2)", "1"},
        {"Max of mixed numbers", "= Max(1, 2.5)", "2.5"},
        {"Max of more values than a byte counts", "= Max(" + manyValues + ")", "300"},
        {"Asc", "= Asc(\"A\")", "65"},
        {"Asc of a UTF-8 character", "= Asc(\"" + e + "\")", "233"},
        {"Chr", "= Chr(65)", "A"},
        {"Chr writes UTF-8", "= Chr(233)", e},
        {"nested calls", "= Uppercase(Left(Trim(\"  abc\"), Len(\"xy\")))", "AB"},
    };
    for (const ValueCase& c : cases) ExpectPrints(c);
}

TEST(ScriptExpressions, SpanLinesAndAddStatements) {
    // exprResult holds the first line's value; the lines after it are ordinary statements that may
    // read and overwrite it before it is printed. A lone CR, a lone LF and CRLF all end a line,
    // except inside quotes, where they stay in the text.
    const ValueCase cases[] = {
        {"an operator at the end of a line continues the value", "= 1 +\r 2", "3"},
        {"a value goes on inside parentheses", "= Max(1,\n 5\n)", "5"},
        {"a text in quotes keeps its line ends", "= \"line1\rline2\r\nline3\"", "line1\rline2\r\nline3"},
        {"CRLF after an operator", "= \"a\" &\r\n \"b\"", "ab"},
        {"a later line is a statement that runs before the print", "= \"a\"\rexprResult = exprResult & \"b\"", "ab"},
        {"a one-line if on a later line", "= \"x\"\rif 1 = 1 then exprResult = \"y\"", "y"},
        {"a block if on later lines",
         "= 5\rif Val(exprResult) > 3 then\r  exprResult = \"big\"\relse\r  exprResult = \"small\"\rend if", "big"},
        {"blank lines and LF line ends", "= 1\n\n\nexprResult = exprResult & 2\n", "12"},
        {"a declaration on a later line", "= 2\rdim n as integer\rn = Val(exprResult) * 3\rexprResult = n", "6"},
    };
    for (const ValueCase& c : cases) ExpectPrints(c);
}

// One whole script and its prints joined by "|", so a single string compares both the prints and
// their order.
struct ScriptCase {
    const char* name;
    std::string source;
    std::string expected;  // the prints joined by "|"
};

TEST(ScriptStatements, VariablesIfAndPrint) {
    // 1e300 is out of range for a 64-bit integer and must clamp to its maximum. "s & n" with the
    // defaults is "" & 0, which is "0". The elseif row repeats n = 2 to show that only the first
    // matching clause runs.
    const ScriptCase cases[] = {
        {"a double assigned to an integer truncates", "dim i as integer\ni = 7.9\nprint i", "7"},
        {"... toward zero", "dim i as integer\ni = -7.9\nprint i", "-7"},
        {"a huge double saturates in an integer", "dim i as integer\ni = 1e300\nprint i", "9223372036854775807"},
        {"a whole number in a double", "dim d as double\nd = 2\nprint d / 4", "0.5"},
        {"a comparison in a Boolean", "dim b as boolean\nb = 1 < 2\nprint b", "True"},
        {"defaults: empty text and 0", "dim s as string, n as integer\nprint s & n", "0"},
        {"default Boolean and double", "dim b as boolean, d as double\nprint b & d", "False0"},
        {"each print raises its own event", "print 1\nprint \"two\"\nprint 3.5", "1|two|3.5"},
        {"elseif picks the first true clause",
         "dim n as integer\nn = 2\nif n = 1 then\nprint \"one\"\nelseif n = 2 then\nprint \"two\"\n"
         "elseif n = 2 then\nprint \"again\"\nelse\nprint \"many\"\nend if",
         "two"},
        {"else when no clause holds", "if false then\nprint 1\nelseif false then\nprint 2\nelse\nprint 3\nend if", "3"},
        {"no clause and no else", "if false then\nprint 1\nend if\nprint 2", "2"},
        {"one-line if with else", "if 1 > 2 then print \"a\" else print \"b\"", "b"},
        {"nested one-line if binds else to the inner if", "if true then if false then print 1 else print 2", "2"},
        {"nested block ifs", "if true then\nif true then\nprint \"in\"\nend if\nend if", "in"},
        {"a name declared in a block ends with it",
         "if true then\ndim t as string\nt = \"a\"\nprint t\nelse\ndim t as integer\nend if", "a"},
        {"CR, LF and CRLF line ends in one script", "print 1\rprint 2\nprint 3\r\nprint 4", "1|2|3|4"},
        {"keywords in any case", "DIM x AS STRING\nX = \"v\"\nIF TRUE THEN PRINT x", "v"},
        {"End If in any case", "If True Then\nPrint 1\nEnd If", "1"},
        {"a comment on an if line", "if true then ' yes\nprint 1 ' one\nend if ' done", "1"},
        {"blanks before a line end", "print 1   \n   print 2", "1|2"},
        {"a variable may share a function's name", "dim len as integer\nlen = Len(\"abc\")\nprint len", "3"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRecorder script;
        script.RunSource(c.source);
        for (const ScriptEvent& error : script.errors) ADD_FAILURE() << "unexpected error: " << error.message;
        std::string joined;
        // Joins with no leading bar: i is 0 for the first print, so "1", "two" become "1|two".
        for (std::size_t i = 0; i < script.printed.size(); ++i) joined += (i ? "|" : "") + script.printed[i];
        EXPECT_EQ(joined, c.expected);
    }
}

TEST(ScriptEngine, PrintPassesTheTextUnchanged) {
    ScriptRecorder script;
    script.RunSource(ExpressionScript(std::string("= \"a\r\" & Chr(0) & \"b\"")));
    ASSERT_EQ(script.printed.size(), 1u);
    // Built with an explicit length of 4 because a plain literal would end at the NUL byte that
    // Chr(0) produces; the CR must also come through untouched.
    EXPECT_EQ(script.printed[0], std::string("a\r\0b", 4));
}

// The expectations assume that RunSource starts the recorded prints and errors afresh, while a
// plain Run adds to them.
TEST(ScriptEngine, EachEvaluationStartsAfresh) {
    ScriptRecorder script;
    script.RunSource(ExpressionScript("= \"first\""));
    ASSERT_EQ(script.printed, std::vector<std::string>{"first"});

    // A second script that fails to compile runs nothing: no stale value is printed.
    script.RunSource(ExpressionScript("="));
    EXPECT_TRUE(script.printed.empty());
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].kind, ScriptEvent::Kind::Compile);

    // The same text again reports its error again.
    script.RunSource(ExpressionScript("="));
    EXPECT_EQ(script.errors.size(), 1u);

    // Running the same program twice starts from fresh variables each time.
    script.RunSource("dim s as string\nprint \"[\" & s & \"]\"\ns = \"x\"");
    // A second Run of the same compiled program: s is "" at the print both times, even though the
    // first run set it to "x" after printing.
    script.Run();
    EXPECT_EQ(script.printed, (std::vector<std::string>{"[]", "[]"}));
}

// Run compiles Source only on the first call or after a Reset; a later change to Source has no
// effect until Reset is called.
TEST(ScriptEngine, ResetMakesRunCompileTheNewSource) {
    ScriptRecorder script;
    script.Source = "print 1";
    script.Run();  // compiles on the first Run without Reset
    script.Source = "print 2";
    script.Run();  // no Reset: the compiled script runs again
    script.Reset();
    script.Run();
    EXPECT_EQ(script.printed, (std::vector<std::string>{"1", "1", "2"}));
}

// A script object takes over the memory and the last program of one that is gone: it must run
// its own source and raise the events on itself.
TEST(ScriptEngine, ANewObjectRunsItsOwnSourceAfterAnotherIsGone) {
    // Each gone recorder compiles and runs a program and is then destroyed before the next
    // recorder is made, so the new object must compile or run its own source and record the events
    // on itself.
    const std::string source = ExpressionScript("= \"kept\"");
    { ScriptRecorder gone; gone.RunSource(source); }
    ScriptRecorder same;
    same.RunSource(source);
    EXPECT_EQ(same.printed, std::vector<std::string>{"kept"});

    { ScriptRecorder gone; gone.RunSource(source); }
    ScriptRecorder empty;
    // With Source never set, Run must print nothing, even though the destroyed recorder's program
    // printed "kept".
    empty.Run();  // no source: nothing of the program before runs
    EXPECT_TRUE(empty.printed.empty());
    empty.Source = "print 2";
    empty.Reset();
    empty.Run();
    EXPECT_EQ(empty.printed, std::vector<std::string>{"2"});

    { ScriptRecorder gone; gone.RunSource(ExpressionScript("=")); }
    ScriptRecorder failing;
    // The same failing text as the gone object's must still report its compile error on this
    // object.
    failing.RunSource(ExpressionScript("="));
    ASSERT_EQ(failing.errors.size(), 1u);
    EXPECT_EQ(failing.errors[0].kind, ScriptEvent::Kind::Compile);
}

TEST(ScriptEngine, ARunTimeErrorEndsTheRunAfterEarlierPrints) {
    ScriptRecorder script;
    script.RunSource("print \"before\"\nprint 1 / 0\nprint \"after\"");
    EXPECT_EQ(script.printed, std::vector<std::string>{"before"});
    ASSERT_EQ(script.errors.size(), 1u);
    // Error lines count from 1: the division by zero is on the script's second line, and the print
    // before it has already been recorded.
    EXPECT_EQ(script.errors[0].line, 2);
}

TEST(ScriptEngine, AScriptThatDoesNotCompileDoesNotRun) {
    ScriptRecorder script;
    // The trailing "+" with nothing after it is a compile error, and because compiling comes
    // before any execution, even the valid first line prints nothing.
    script.RunSource("print \"before\"\nprint 1 +\n");
    EXPECT_TRUE(script.printed.empty());
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].kind, ScriptEvent::Kind::Compile);
}

// A handler may run the script again or throw (a cooperative thread being cancelled): the engine
// stays usable.
class ReenteringScript : public ScriptRecorder {
public:
    // When set, every print handler throws after recording its print, standing in for a
    // cooperative thread being cancelled.
    bool throwOnPrint = false;

protected:
    void Event_Print(const String& msg) override {
        ScriptRecorder::Event_Print(msg);
        // A Run called from inside a print while the script is running does nothing, so each print
        // appears once and the handler cannot recurse.
        Run();  // ignored while running
        if (throwOnPrint) throw std::runtime_error("cancelled");
    }
};

TEST(ScriptEngine, HandlersMayReenterOrThrow) {
    ReenteringScript script;
    script.RunSource("print 1\nprint 2");
    EXPECT_EQ(script.printed, (std::vector<std::string>{"1", "2"}));

    script.throwOnPrint = true;
    script.printed.clear();
    // The handler's exception leaves Run unchanged; the run stops at the first print, so "2" is
    // never printed.
    EXPECT_THROW(script.Run(), std::runtime_error);
    EXPECT_EQ(script.printed, std::vector<std::string>{"1"});

    script.throwOnPrint = false;
    // After the throw, RunSource still compiles and runs a new program normally.
    script.RunSource("print 3");
    EXPECT_EQ(script.printed, std::vector<std::string>{"3"});
}

}  // namespace
}  // namespace quillark::test
