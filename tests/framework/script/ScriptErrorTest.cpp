// The script engine's errors: each is raised as one CompilerError or RuntimeError event with its
// number, its line and a plain-English message, with the place (line and column) beside the
// message for the handler, never a crash. The limits (source length, nesting, text length, steps)
// end in such errors too.
#include "framework/script/RbScript.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/script/ScriptError.h"
#include "support/ScriptRecorder.h"

namespace quillark::test {

using namespace fw;
namespace {

using Kind = ScriptEvent::Kind;

// One expected error. In these tables the numbers are as follows. Compile errors: 1 syntax, 2
// unknown name, 3 unknown function, 4 argument count, 5 duplicate declaration, 6 unknown type, 7
// source too long, 8 nesting. Run-time errors: 20 type mismatch, 21 division by zero, 22 out of
// range, 23 text too long, 24 steps, 25 overflow. The name is only a label for SCOPED_TRACE.
struct ErrorCase {
    const char* name;
    std::string source;
    Kind kind;
    int number;
    int line;
    std::string message;  // followed by the place, " (line 2, column 12)", where the engine gives one
};

// The message as the table writes it: the engine's own words, then where the error stands. The
// words themselves never say where.
std::string Located(const ScriptEvent& got) {
    // This is checked as its own expectation. A message that already names its place then fails
    // here, even if the joined text below happens to equal the table's.
    EXPECT_EQ(got.message.find("(line "), std::string::npos) << got.message;
    // The source-length entry expects its message bare, with no place after it. Every other number
    // gets " (line L, column C)" built from the event's own line and column fields.
    if (got.number == static_cast<int>(fw::script::ScriptErrorNumber::SourceTooLong)) return got.message;
    return got.message + " (line " + std::to_string(got.line) + ", column " + std::to_string(got.column) + ")";
}

// Runs one source in a fresh recorder and requires exactly one error event. The ASSERT only
// returns from this helper, so a failing case does not stop the remaining cases in the caller's
// loop. It also keeps errors[0] from being read on an empty list. The last printed line is shown
// to expose a script that ran through instead of failing.
void ExpectError(const ErrorCase& c) {
    SCOPED_TRACE(c.name);
    ScriptRecorder script;
    script.RunSource(c.source);
    ASSERT_EQ(script.errors.size(), 1u) << "printed: " << (script.printed.empty() ? "" : script.printed.back());
    const ScriptEvent& got = script.errors[0];
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.number, c.number);
    EXPECT_EQ(got.line, c.line);
    EXPECT_EQ(Located(got), c.message);
}

std::string Expr(const std::string& expression) { return ExpressionScript(expression); }

// Syntax errors point either at the offending token or, when the line ran out, at the column just
// past its last character: "=" alone reports column 12. Name, function and argument-count errors
// point at the name's first character, column 13 after "= ". The two long-name cases show names
// cut to 32 characters plus "...": 'x' and 40 'y's become 'x' and 31 'y's, and 5000 'f's become
// 32.
TEST(ScriptErrors, CompileErrors) {
    const ErrorCase cases[] = {
        {"a text that is only = does not compile", Expr("="), Kind::Compile, 1, 2,
         "Syntax error: expected a value after '=', found the end of the line (line 2, column 12)"},
        {"blanks and = alone", Expr("   ="), Kind::Compile, 1, 2,
         "Syntax error: expected a value after '=', found the end of the line (line 2, column 15)"},
        {"an operator with nothing after it points at the operator", Expr("= 1 +"), Kind::Compile, 1, 2,
         "Syntax error: expected a value after '+', at the end of the line (line 2, column 15)"},
        {"an unclosed parenthesis points at it", Expr("= Len(\"abc\""), Kind::Compile, 1, 2,
         "Syntax error: this '(' has no ')' to close it (line 2, column 16)"},
        {"something else where ) belongs", Expr("= (1 2)"), Kind::Compile, 1, 2,
         "Syntax error: expected ')', found the number '2' (line 2, column 16)"},
        {"something else where , or ) belongs", Expr("= Max(1 2)"), Kind::Compile, 1, 2,
         "Syntax error: expected ',' or ')', found the number '2' (line 2, column 19)"},
        {"a text without its closing quote", Expr("= \"abc"), Kind::Compile, 1, 2,
         "Syntax error: the text in quotes that starts here has no closing quote (line 2, column 13)"},
        {"two values side by side", Expr("= \"Page \" 3"), Kind::Compile, 1, 2,
         "Syntax error: expected an operator or the end of the line, found the number '3' (line 2, column 21)"},
        {"== is no operator", Expr("== 1"), Kind::Compile, 1, 2,
         "Syntax error: expected a value after '=', found '=' (line 2, column 12)"},
        {"a malformed number", Expr("= 12abc"), Kind::Compile, 1, 2,
         "Syntax error: '12abc' is not a number (line 2, column 13)"},
        {"a number too large for a double", Expr("= 1e999"), Kind::Compile, 1, 2,
         "Syntax error: the number '1e999' is too large (line 2, column 13)"},
        {"a character that starts nothing", Expr("= 1 \xC2\xA7 2"), Kind::Compile, 1, 2,
         "Syntax error: unexpected character '\xC2\xA7' (line 2, column 15)"},
        {"a control character", Expr("= \x01"), Kind::Compile, 1, 2,
         "Syntax error: unexpected character (code 1) (line 2, column 13)"},
        {"columns count characters, not bytes", Expr("= \"\xC3\xA9\xC3\xA9\" $"), Kind::Compile, 1, 2,
         "Syntax error: unexpected character '$' (line 2, column 18)"},
        {"an undeclared name", Expr("= foo & 1"), Kind::Compile, 2, 2,
         "Unknown name 'foo' (line 2, column 13)"},
        {"an assignment to an undeclared name", "x = 1", Kind::Compile, 2, 1,
         "Unknown name 'x' (line 1, column 1)"},
        {"a name used after its block ended", "if true then\ndim t as string\nend if\nprint t", Kind::Compile, 2, 4,
         "Unknown name 't' (line 4, column 7)"},
        {"an unknown function", Expr("= Foo(1)"), Kind::Compile, 3, 2,
         "Unknown function 'Foo' (line 2, column 13)"},
        {"too few arguments", Expr("= Left(\"a\")"), Kind::Compile, 4, 2,
         "Wrong number of arguments: Left takes 2 arguments, not 1 (line 2, column 13)"},
        {"too many arguments", Expr("= Len(\"a\", 2)"), Kind::Compile, 4, 2,
         "Wrong number of arguments: Len takes 1 argument, not 2 (line 2, column 13)"},
        {"a range of argument counts", Expr("= Mid(\"a\")"), Kind::Compile, 4, 2,
         "Wrong number of arguments: Mid takes 2 or 3 arguments, not 1 (line 2, column 13)"},
        {"at least two arguments", Expr("= Min(1)"), Kind::Compile, 4, 2,
         "Wrong number of arguments: Min takes 2 or more arguments, not 1 (line 2, column 13)"},
        {"no arguments", Expr("= Len()"), Kind::Compile, 4, 2,
         "Wrong number of arguments: Len takes 1 argument, not 0 (line 2, column 13)"},
        {"a name declared twice, in any case", "dim a as string\ndim A as integer", Kind::Compile, 5, 2,
         "Duplicate declaration: 'A' is already declared (line 2, column 5)"},
        {"an inner block may not hide a name", "dim a as string\nif true then\ndim a as string\nend if",
         Kind::Compile, 5, 3, "Duplicate declaration: 'a' is already declared (line 3, column 5)"},
        {"an unknown type", "dim a as strin", Kind::Compile, 6, 1,
         "Unknown type: 'strin'; the types are string, integer, double and boolean (line 1, column 10)"},
        {"a keyword as a name", "dim if as string", Kind::Compile, 1, 1,
         "Syntax error: expected a name to declare after the keyword 'dim', found the keyword 'if' (line 1, "
         "column 5)"},
        {"dim without as", "dim a string", Kind::Compile, 1, 1,
         "Syntax error: expected 'as' and a type after the name 'a', found the name 'string' (line 1, column 7)"},
        {"an if without end if", "if true then\nprint 1", Kind::Compile, 1, 1,
         "Syntax error: this 'if' has no 'end if' (line 1, column 1)"},
        {"an if without then", "if true\nprint 1\nend if", Kind::Compile, 1, 1,
         "Syntax error: expected 'then' after the condition of 'if', found the end of the line (line 1, column 8)"},
        {"else without if", "print 1\nelse", Kind::Compile, 1, 2,
         "Syntax error: the keyword 'else' has no 'if' before it (line 2, column 1)"},
        {"end without if", "end if", Kind::Compile, 1, 1,
         "Syntax error: the keyword 'end' has no 'if' before it (line 1, column 1)"},
        {"elseif after else", "if true then\nelse\nelseif false then\nend if", Kind::Compile, 1, 3,
         "Syntax error: the keyword 'elseif' cannot follow 'else' (line 3, column 1)"},
        {"end without if after it", "if true then\nend", Kind::Compile, 1, 2,
         "Syntax error: expected 'if' after 'end', found the end of the script (line 2, column 4)"},
        {"dim in a one-line if", "if true then dim x as string", Kind::Compile, 1, 1,
         "Syntax error: dim cannot stand in a one-line if; write the if as a block (line 1, column 14)"},
        {"print without a value", "print", Kind::Compile, 1, 1,
         "Syntax error: expected a value after the keyword 'print', found the end of the script (line 1, column 6)"},
        {"a line that is no statement", "1 + 2", Kind::Compile, 1, 1,
         "Syntax error: expected a statement, found the number '1' (line 1, column 1)"},
        {"a name without =", "dim a as string\na 5", Kind::Compile, 1, 2,
         "Syntax error: expected '=' after the name 'a', found the number '5' (line 2, column 3)"},
        {"junk after a statement", "dim a as string junk", Kind::Compile, 1, 1,
         "Syntax error: expected an operator or the end of the line, found the name 'junk' (line 1, column 17)"},
        {"a long name is cut short in the message", "x" + std::string(40, 'y') + " = 1", Kind::Compile, 2, 1,
         "Unknown name 'x" + std::string(31, 'y') + "...' (line 1, column 1)"},
        {"a long function name is cut short too", Expr("= " + std::string(5000, 'f') + "(1)"), Kind::Compile, 3, 2,
         "Unknown function '" + std::string(32, 'f') + "...' (line 2, column 13)"},
    };
    // Each case runs in its own recorder, so one case's variables or output cannot affect the
    // next.
    for (const ErrorCase& c : cases) ExpectError(c);
}

// Run-time errors are placed at the operator or function that failed, not at the start of the
// expression. In "= \"a\" + 1" the '+' stands at column 17, in "= 2 * true" the '*' at 15, and
// every function error points at the function name, column 13. Division and mod by zero count as
// errors even for doubles, where plain floating point would give infinity.
TEST(ScriptErrors, RunTimeErrors) {
    const ErrorCase cases[] = {
        {"+ of a text and a number", Expr("= \"a\" + 1"), Kind::Runtime, 20, 2,
         "Type mismatch: '+' cannot add text and a number; use '&' to join them, or Val to read the number "
         "(line 2, column 17)"},
        {"- of a text", Expr("= \"5\" - 1"), Kind::Runtime, 20, 2,
         "Type mismatch: '-' needs numbers, not text (line 2, column 17)"},
        {"* of a Boolean", Expr("= 2 * true"), Kind::Runtime, 20, 2,
         "Type mismatch: '*' needs numbers, not a Boolean (line 2, column 15)"},
        {"a text compared with a number", Expr("= \"a\" < 1"), Kind::Runtime, 20, 2,
         "Type mismatch: '<' cannot compare text with a number; use Val or Str to convert one of them "
         "(line 2, column 17)"},
        {"Booleans have no order", Expr("= true < false"), Kind::Runtime, 20, 2,
         "Type mismatch: '<' cannot order true and false; use '=' or '<>' (line 2, column 18)"},
        {"and of numbers", Expr("= 1 and true"), Kind::Runtime, 20, 2,
         "Type mismatch: the left side of 'and' must be true or false, not a number (line 2, column 15)"},
        {"not of text", Expr("= not \"a\""), Kind::Runtime, 20, 2,
         "Type mismatch: 'not' needs true or false, not text (line 2, column 13)"},
        {"minus of text", Expr("= -\"a\""), Kind::Runtime, 20, 2,
         "Type mismatch: '-' needs a number, not text (line 2, column 13)"},
        {"an if condition that is a number", "if 1 then\nprint 1\nend if", Kind::Runtime, 20, 1,
         "Type mismatch: the condition of 'if' must be true or false, not a number (line 1, column 4)"},
        {"IIf with a number as its condition", Expr("= IIf(1, 2, 3)"), Kind::Runtime, 20, 2,
         "Type mismatch: the first argument of IIf must be true or false, not a number (line 2, column 13)"},
        {"a number argument given as text", Expr("= Left(\"abc\", \"2\")"), Kind::Runtime, 20, 2,
         "Type mismatch: Left needs a number as its second argument, not text (line 2, column 13)"},
        {"Format of a text", Expr("= Format(\"5\", \"00\")"), Kind::Runtime, 20, 2,
         "Type mismatch: Format needs a number as its first argument, not text (line 2, column 13)"},
        {"CDbl of a text that is no number", Expr("= CDbl(\"12abc\")"), Kind::Runtime, 20, 2,
         "Type mismatch: CDbl cannot read a number from the text \"12abc\" (line 2, column 13)"},
        {"CDbl of an empty text", Expr("= CDbl(\"\")"), Kind::Runtime, 20, 2,
         "Type mismatch: CDbl cannot read a number from the text \"\" (line 2, column 13)"},
        {"text into an integer variable", "dim n as integer\nn = \"5\"", Kind::Runtime, 20, 2,
         "Type mismatch: cannot assign text to the integer variable 'n'; use Val to read a number from text "
         "(line 2, column 3)"},
        {"a Boolean into a double variable", "dim d as double\nd = true", Kind::Runtime, 20, 2,
         "Type mismatch: cannot assign a Boolean to the double variable 'd' (line 2, column 3)"},
        {"a number into a Boolean variable", "dim b as boolean\nb = 1", Kind::Runtime, 20, 2,
         "Type mismatch: cannot assign a number to the boolean variable 'b' (line 2, column 3)"},
        {"division by zero", Expr("= 1 / 0"), Kind::Runtime, 21, 2,
         "Division by zero: the right side of '/' is 0 (line 2, column 15)"},
        {"integer division by zero", Expr("= 1 \\ 0"), Kind::Runtime, 21, 2,
         "Division by zero: the right side of '\\' is 0 (line 2, column 15)"},
        {"mod by zero", Expr("= 5 mod 0"), Kind::Runtime, 21, 2,
         "Division by zero: the right side of 'mod' is 0 (line 2, column 15)"},
        {"division by a double zero", Expr("= 1.5 / 0.0"), Kind::Runtime, 21, 2,
         "Division by zero: the right side of '/' is 0 (line 2, column 17)"},
        {"Chr of no character", Expr("= Chr(-1)"), Kind::Runtime, 22, 2,
         "Value out of range: Chr needs a character code from 0 to 1114111, outside 55296 to 57343, not -1 "
         "(line 2, column 13)"},
        {"Chr of a surrogate", Expr("= Chr(55296)"), Kind::Runtime, 22, 2,
         "Value out of range: Chr needs a character code from 0 to 1114111, outside 55296 to 57343, not 55296 "
         "(line 2, column 13)"},
        {"a power with no real result", Expr("= (-8) ^ 0.5"), Kind::Runtime, 22, 2,
         "Value out of range: '^' has no real result for these numbers (line 2, column 18)"},
        {"a power too large", Expr("= 10 ^ 400"), Kind::Runtime, 25, 2,
         "Overflow: the result of '^' is too large (line 2, column 16)"},
        {"a product too large", Expr("= 1e300 * 1e300"), Kind::Runtime, 25, 2,
         "Overflow: the result of '*' is too large (line 2, column 19)"},
        {"Val of a number too large", Expr("= Val(\"1e999\")"), Kind::Runtime, 25, 2,
         "Overflow: the number is too large (line 2, column 13)"},
    };
    for (const ErrorCase& c : cases) ExpectError(c);
}

TEST(ScriptErrors, RunTimeErrorLineIsWhereTheOperatorStands) {
    ScriptRecorder script;
    script.RunSource(Expr("= 1 +\r\n 2 +\r\n \"x\""));
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].kind, Kind::Runtime);
    EXPECT_EQ(script.errors[0].line, 3);  // the second "+", at the end of the expression's second line
    EXPECT_EQ(Located(script.errors[0]),
              "Type mismatch: '+' cannot add text and a number; use '&' to join them, or Val to read the number "
              "(line 3, column 4)");
}

// ---- Limits ------------------------------------------------------------------------------------

std::string Repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// A script whose variable s holds 2^doublings x's.
std::string DoubledText(int doublings) { return "dim s as string\ns = \"x\"\n" + Repeat("s = s & s\n", doublings); }

// head is 9 bytes, so atLimit is exactly 64 × 1024 = 65,536 bytes: a print whose rest of line
// follows a quote. It runs and prints only "1". One more byte gives 65,537 and compile error 7,
// whose message carries no place.
TEST(ScriptLimits, SourceLength) {
    const std::string head = "print 1 '";
    const std::string atLimit = head + std::string(64 * 1024 - head.size(), 'c');
    ScriptRecorder script;
    script.RunSource(atLimit);
    EXPECT_TRUE(script.errors.empty());
    EXPECT_EQ(script.printed, std::vector<std::string>{"1"});

    ExpectError({"one byte past the limit", atLimit + "c", Kind::Compile, 7, 1,
                 "Script too long: it has 65,537 bytes; at most 65,536 are allowed"});
}

// 150 levels compile and run. The error lands on the token that opens level 201. The first '(' is
// at column 13, so the 201st is at 13 + 200 = 213. Each "- " takes 2 columns, so the 201st sign is
// at 13 + 2 × 200 = 413. Each "Abs(" takes 4, so 13 + 4 × 200 = 813.
TEST(ScriptLimits, Nesting) {
    const auto nested = [](int levels) {
        return Expr("= " + Repeat("(", levels) + "1" + Repeat(")", levels));
    };
    ScriptRecorder script;
    script.RunSource(nested(150));
    EXPECT_TRUE(script.errors.empty());
    EXPECT_EQ(script.printed, std::vector<std::string>{"1"});

    const std::string deepMessage =
        "Nested too deeply: more than 200 levels of parentheses, operators, function calls or if blocks";
    // A single message text serves every kind of nesting, so only the place differs between these
    // cases.
    ExpectError({"parentheses", nested(250), Kind::Compile, 8, 2, deepMessage + " (line 2, column 213)"});
    ExpectError({"signs", Expr("= " + Repeat("- ", 250) + "1"), Kind::Compile, 8, 2,
                 deepMessage + " (line 2, column 413)"});
    ExpectError({"function calls", Expr("= " + Repeat("Abs(", 250) + "1" + Repeat(")", 250)), Kind::Compile, 8, 2,
                 deepMessage + " (line 2, column 813)"});
    // An if and its condition make two levels.
    ExpectError({"block ifs", Repeat("if true then\n", 250) + Repeat("end if\n", 250), Kind::Compile, 8, 200,
                 deepMessage + " (line 200, column 4)"});
    ExpectError({"one-line ifs", Repeat("if true then ", 250) + "print 1", Kind::Compile, 8, 1,
                 deepMessage + " (line 1, column 2591)"});
}

// 10,000 '+' and 5,000 '&' in a row both run without error. This shows the 200-level limit counts
// depth, not how many operators a line holds. The join yields only 10,000 bytes, far below the
// text limit.
TEST(ScriptLimits, LongFlatValuesAreNotNesting) {
    ScriptRecorder script;
    script.RunSource(Expr("= 0" + Repeat(" + 1", 10000)));
    EXPECT_TRUE(script.errors.empty());
    EXPECT_EQ(script.printed, std::vector<std::string>{"10000"});

    // The same recorder runs a second script. The later size check of 1 therefore requires each
    // RunSource to start a fresh record of printed lines.
    script.RunSource(Expr("= \"\"" + Repeat(" & \"ab\"", 5000)));
    EXPECT_TRUE(script.errors.empty());
    ASSERT_EQ(script.printed.size(), 1u);
    EXPECT_EQ(script.printed[0], Repeat("ab", 5000));
}

TEST(ScriptLimits, TextLength) {
    ScriptRecorder script;
    script.RunSource(DoubledText(20) + "print Len(s)");
    EXPECT_TRUE(script.errors.empty());
    EXPECT_EQ(script.printed, std::vector<std::string>{"1048576"});

    ExpectError({"a join past 1 MiB", DoubledText(21), Kind::Runtime, 23, 23,
                 "Text too long: the result would have 2,097,152 bytes; at most 1,048,576 are allowed (line 23, "
                 "column 7)"});
    // Replacing every x of 2048 by 2048 x's would make 4 MiB: refused before it is built.
    ExpectError({"ReplaceAll past 1 MiB", DoubledText(11) + "s = ReplaceAll(s, \"x\", s)", Kind::Runtime, 23, 14,
                 "Text too long: the result would have 4,194,304 bytes; at most 1,048,576 are allowed (line 14, "
                 "column 5)"});
    ExpectError({"Format with a huge pattern", DoubledText(20) + "s = Format(-1, ReplaceAll(s, \"x\", \"0\"))",
                 Kind::Runtime, 23, 23,
                 "Text too long: the result would have 1,048,577 bytes; at most 1,048,576 are allowed (line 23, "
                 "column 5)"});
}

TEST(ScriptLimits, Steps) {
    // Each line reads and measures 1 MiB; a few dozen of them are too much work.
    const std::string script = DoubledText(20) + "dim n as integer\n" + Repeat("n = Len(s & \"\")\n", 40);
    ScriptRecorder recorder;
    recorder.RunSource(script);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].kind, Kind::Runtime);
    EXPECT_EQ(recorder.errors[0].number, 24);
    EXPECT_GT(recorder.errors[0].line, 40);
    EXPECT_NE(recorder.errors[0].message.find("Too many steps: the script needs more than 8,000,000 steps"),
              std::string::npos);

    // A search whose worst case is quadratic is refused at once rather than left to run.
    ExpectError({"a search of a long text in a long text",
                 DoubledText(20) + "dim t as string\nt = Left(s, 100000) & \"y\"\nprint InStr(s, t)",
                 Kind::Runtime, 24, 25,
                 "Too many steps: the script needs more than 8,000,000 steps, or works on too much text (line 25, "
                 "column 7)"});
}

}  // namespace
}  // namespace quillark::test
