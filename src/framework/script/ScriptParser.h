// Compiles a script into a ScriptProgram: a recursive-descent parser for statements and a Pratt
// parser for expressions. It stops at the first error, which it throws as a ScriptError.
//
//   script     = { line }
//   line       = [ statement ] ( newline | end )
//   statement  = "dim" name "as" type { "," name "as" type }      type: string integer double boolean
//              | "print" value
//              | name "=" value
//              | "if" value "then" newline block { "elseif" value "then" newline block }
//                  [ "else" newline block ] "end" "if"
//              | "if" value "then" simple [ "else" simple ]         (one line; simple: not dim)
//   value      = operand { operator operand }, by precedence from low to high:
//                or; and; not (prefix); = <> < > <= >=; &; + -; mod; \; * /; - + (prefix); ^
//   operand    = number | "text" | true | false | name | name "(" [ value { "," value } ] ")"
//              | "(" value ")"
//
// A value goes on over line ends inside parentheses and after an operator; a text in quotes may
// hold line ends. Names and keywords ignore case; a name is declared by dim before its use and
// is known to the end of its block.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/script/ScriptError.h"
#include "framework/script/ScriptFunctions.h"
#include "framework/script/ScriptLexer.h"
#include "framework/script/ScriptProgram.h"
#include "framework/script/ScriptToken.h"

namespace fw::script {

class ScriptParser {
public:
    // Replaces `program` by the compiled form of `source`. Throws ScriptError; `program` is then
    // left incomplete. The parser keeps its working memory for the next call.
    void Parse(std::string_view source, ScriptProgram& program);

private:
    struct VisibleName {
        std::uint32_t hash;
        std::uint32_t slot;
    };

    // Tokens.
    [[gnu::noinline]] void Advance();
    bool At(ScriptTokenKind kind) const { return token_.kind == kind; }
    bool AtLineEnd() const { return At(ScriptTokenKind::Newline) || At(ScriptTokenKind::End); }
    void SkipNewlines();
    // The failures stay out of line, so that the recursive functions keep small stack frames.
    [[noreturn, gnu::cold, gnu::noinline]] void Fail(ScriptErrorNumber number, std::uint32_t offset,
                                                     const String& message) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailExpected(const String& what) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailNoValue() const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailUnknownName(const ScriptToken& name) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailUnknownFunction(const ScriptToken& name) const;
    [[noreturn, gnu::cold, gnu::noinline]] void FailArgumentCount(const ScriptFunctionInfo& info,
                                                                  std::uint32_t nameOffset, int count) const;

    // Statements.
    std::uint32_t ParseBlock(bool nested);
    std::uint32_t ParseSingleStatementBlock();
    void ParseStatement(bool singleLine);
    void ParseDim();
    void ParseAssignment();
    void ParseIf(bool singleLine);
    std::uint32_t MakeBlock(std::size_t base);
    std::uint32_t AddStatement(const ScriptStatement& statement);
    bool EndedWithValue() const;

    // Values. ParseValue, ParseOperand and ParseCall recurse; what they need of the tables and
    // of temporaries lives in helpers kept out of line, so that their frames stay small.
    std::uint32_t ParseValue(int minPrecedence);
    std::uint32_t ParseOperand();
    std::uint32_t ParseCall(const ScriptToken& name);
    [[gnu::noinline]] std::uint32_t ParseLiteral();
    [[gnu::noinline]] std::uint32_t ParseVariable(const ScriptToken& name);
    [[gnu::noinline]] void PushLink(ScriptOp op, std::uint32_t offset, std::uint32_t node);
    [[gnu::noinline]] std::uint32_t FinishChain(std::uint32_t first, std::size_t base);
    [[gnu::noinline]] void PushArgument(std::uint32_t node);
    [[gnu::noinline]] std::uint32_t FinishCall(const ScriptFunctionInfo& info, std::uint32_t nameOffset,
                                               std::size_t base);
    [[gnu::noinline]] void CloseParenthesis(std::uint32_t open, bool inCall);
    [[gnu::noinline]] std::uint32_t AddNodeOf(ScriptNodeKind kind, std::uint32_t offset, std::uint32_t a);
    std::uint32_t AddNode(const ScriptNode& node);
    std::uint32_t AddConstant(ScriptValue value, std::uint32_t offset);
    [[gnu::noinline]] void EnterNesting();
    void LeaveNesting() { --depth_; }

    // Names.
    std::uint32_t HashName(std::string_view name) const;
    const VisibleName* FindName(std::string_view name) const;

    std::string_view source_;
    ScriptProgram* program_ = nullptr;
    ScriptLexer lexer_{std::string_view()};
    ScriptToken token_;
    ScriptToken previous_;
    bool newlineBefore_ = false;  // line ends were passed over just before token_
    int parenDepth_ = 0;
    int depth_ = 0;
    std::vector<VisibleName> visible_;
    std::vector<ScriptLink> linkScratch_;
    std::vector<std::uint32_t> argumentScratch_;
    std::vector<std::uint32_t> statementScratch_;
    std::vector<ScriptClause> clauseScratch_;
};

}  // namespace fw::script
