/*
 * Compiles a script in one pass into the flat tables of a ScriptProgram: statements, blocks, if
 * clauses, value nodes, operator links, call arguments, constants and variable slots. Each
 * recursive method notes a base in a scratch vector on entry and gathers its children's indices
 * above it. When its construct ends, it copies that run into the program as one contiguous range
 * and trims the scratch back, so nested constructs never split an outer range. Operators of one
 * level form a Chain node: a first operand and a run of links. visible_ is the stack of declared
 * names, cut back at each block's end.
 */
#include "framework/script/ScriptParser.h"

#include "framework/text/Text.h"
#include "framework/text/TextUtf8.h"
#include "framework/script/ScriptFunctions.h"
#include "framework/script/ScriptLimits.h"

namespace fw::script {

namespace {

using Kind = ScriptTokenKind;

// A table entry for one operator token; precedence 0 marks a token that ends a value, such as
// then, ',' or ')', and ParseValue stops there.
struct BinaryOperator {
    ScriptOp op;
    int precedence;  // 0: not a binary operator
};

BinaryOperator BinaryOperatorOf(Kind kind) {
    switch (kind) {
    case Kind::Or: return {ScriptOp::Or, 1};
    case Kind::And: return {ScriptOp::And, 2};
    case Kind::Equal: return {ScriptOp::Equal, 4};
    case Kind::NotEqual: return {ScriptOp::NotEqual, 4};
    case Kind::Less: return {ScriptOp::Less, 4};
    case Kind::Greater: return {ScriptOp::Greater, 4};
    case Kind::LessEqual: return {ScriptOp::LessEqual, 4};
    case Kind::GreaterEqual: return {ScriptOp::GreaterEqual, 4};
    case Kind::Ampersand: return {ScriptOp::Join, 5};
    case Kind::Plus: return {ScriptOp::Add, 6};
    case Kind::Minus: return {ScriptOp::Subtract, 6};
    case Kind::Mod: return {ScriptOp::Mod, 7};
    case Kind::Backslash: return {ScriptOp::IntDivide, 8};
    case Kind::Star: return {ScriptOp::Multiply, 9};
    case Kind::Slash: return {ScriptOp::Divide, 9};
    case Kind::Caret: return {ScriptOp::Power, 11};
    // Any other token gets precedence 0, and the ScriptOp beside it is then never read.
    default: return {ScriptOp::Or, 0};
    }
}

// The operand of a prefix not is parsed at this level, so comparisons and every tighter operator
// fall inside it while and/or stay out: not a = b and c is (not (a = b)) and c.
constexpr int kNotOperandPrecedence = 4;    // not binds looser than comparisons
// A sign's operand takes only ^, so -2^2 is -(2^2) = -4, while -a*b is (-a)*b because * (9) stops
// below 11.
constexpr int kSignOperandPrecedence = 11;  // -a^b is -(a^b)

// Only a count of 1 drops the s: "1 argument", but "0 arguments" and "3 arguments".
String Plural(int n, const char* noun) { return Str(n) + " " + noun + (n == 1 ? "" : "s"); }

}  // namespace

void ScriptParser::Parse(std::string_view source, ScriptProgram& program) {
    // Every member is reset, since an earlier call may have thrown halfway and left depths, scopes
    // and scratch runs behind.
    source_ = source;
    program_ = &program;
    program.Clear();
    lexer_ = ScriptLexer(source);
    token_ = ScriptToken();
    previous_ = ScriptToken();
    newlineBefore_ = false;
    parenDepth_ = 0;
    depth_ = 0;
    visible_.clear();
    linkScratch_.clear();
    argumentScratch_.clear();
    statementScratch_.clear();
    clauseScratch_.clear();

    // The size check comes before any token is read, so an oversized script fails at offset 0
    // without being lexed.
    if (source.size() > ScriptLimits::kMaxSourceBytes)
        Fail(ScriptErrorNumber::SourceTooLong, 0,
             "Script too long: it has " + Format(static_cast<double>(source.size()), "#,##0") +
                 " bytes; at most " + Format(static_cast<double>(ScriptLimits::kMaxSourceBytes), "#,##0") +
                 " are allowed");
    // Primes token_ with the first token; previous_ stays a default token until the next Advance.
    Advance();
    // The top-level block is not nested, so else, elseif and end found there are errors rather
    // than block ends.
    program.mainBlock = ParseBlock(/*nested*/ false);
}

// ---- Tokens ------------------------------------------------------------------------------------

void ScriptParser::Advance() {
    // previous_ always holds the token just consumed; error messages, EndedWithValue and
    // ParseOperand's call path read it.
    previous_ = token_;
    newlineBefore_ = false;
    token_ = lexer_.Next();
    // Inside parentheses a value goes on over line ends.
    while (parenDepth_ > 0 && token_.kind == Kind::Newline) {
        // newlineBefore_ tells FailNoValue and CloseParenthesis that a line end was passed, since
        // no Newline token reaches them here.
        newlineBefore_ = true;
        token_ = lexer_.Next();
    }
}

void ScriptParser::SkipNewlines() {
    while (At(Kind::Newline)) {
        // previous_ is kept as the token before the line ends, usually an operator, so that a
        // later error names it; newlineBefore_ is set again because Advance clears it.
        const ScriptToken before = previous_;
        Advance();
        previous_ = before;
        newlineBefore_ = true;
    }
}

void ScriptParser::Fail(ScriptErrorNumber number, std::uint32_t offset, const String& message) const {
    throw ScriptError(number, offset, message);
}

void ScriptParser::FailExpected(const String& what) const {
    Fail(ScriptErrorNumber::Syntax, token_.offset,
         "Syntax error: expected " + what + ", found " + lexer_.Describe(token_));
}

// ---- Statements --------------------------------------------------------------------------------

std::uint32_t ScriptParser::ParseBlock(bool nested) {
    // Names declared in this block sit above scope in visible_ and are dropped at its end, so a
    // name is known only to the end of its block and may be declared again in a later sibling
    // block.
    const std::size_t scope = visible_.size();
    const std::size_t base = statementScratch_.size();
    for (;;) {
        // Blank lines and comment-only lines yield only Newline tokens and add no statement.
        SkipNewlines();
        // For a nested block, End breaks out too, and ParseIf then reports the missing 'end if' at
        // its own 'if'.
        if (At(Kind::End)) break;
        // These three tokens close a nested block and are left for ParseIf to read; at top level
        // there is no if for them to belong to.
        if (At(Kind::ElseIf) || At(Kind::Else) || At(Kind::EndKeyword)) {
            if (nested) break;
            Fail(ScriptErrorNumber::Syntax, token_.offset,
                 "Syntax error: " + lexer_.Describe(token_) + " has no 'if' before it");
        }
        ParseStatement(/*singleLine*/ false);
        // For x = 1 2, previous_ is the integer 1, so the message offers an operator; after end
        // if, previous_ is the if keyword and only the end of the line is offered.
        if (!AtLineEnd()) FailExpected(EndedWithValue() ? "an operator or the end of the line" : "the end of the line");
    }
    visible_.resize(scope);
    return MakeBlock(base);
}

// No scope is saved here: dim is refused in one-line ifs, so the single statement can declare no
// name.
std::uint32_t ScriptParser::ParseSingleStatementBlock() {
    const std::size_t base = statementScratch_.size();
    ParseStatement(/*singleLine*/ true);
    return MakeBlock(base);
}

// Nested blocks made their own ranges and trimmed the scratch back before this point, so the
// entries from base up are exactly this block's statements in source order; the block records them
// as first index and count.
std::uint32_t ScriptParser::MakeBlock(std::size_t base) {
    ScriptProgram& p = *program_;
    const auto first = static_cast<std::uint32_t>(p.blockItems.size());
    p.blockItems.insert(p.blockItems.end(), statementScratch_.begin() + static_cast<std::ptrdiff_t>(base),
                        statementScratch_.end());
    statementScratch_.resize(base);
    p.blocks.push_back({first, static_cast<std::uint32_t>(p.blockItems.size() - first)});
    return static_cast<std::uint32_t>(p.blocks.size() - 1);
}

// The statement joins the block being gathered; an if is added only after its clause blocks, so
// its index in statements is higher than those of the statements inside it.
std::uint32_t ScriptParser::AddStatement(const ScriptStatement& statement) {
    program_->statements.push_back(statement);
    const auto index = static_cast<std::uint32_t>(program_->statements.size() - 1);
    statementScratch_.push_back(index);
    return index;
}

void ScriptParser::ParseStatement(bool singleLine) {
    switch (token_.kind) {
    case Kind::Dim:
        // A one-line if's block keeps no scope, so a declaration there would stay visible after
        // the line.
        if (singleLine)
            Fail(ScriptErrorNumber::Syntax, token_.offset,
                 "Syntax error: dim cannot stand in a one-line if; write the if as a block");
        ParseDim();
        return;
    case Kind::Print: {
        // The statement points at the print keyword.
        const std::uint32_t offset = token_.offset;
        Advance();
        const std::uint32_t value = ParseValue(0);
        AddStatement({ScriptStatementKind::Print, offset, 0, value, 0});
        return;
    }
    case Kind::If: ParseIf(singleLine); return;
    // A line starting with a name can only be an assignment; a lone call such as f(1) fails at its
    // '(' for want of '='.
    case Kind::Name: ParseAssignment(); return;
    default: FailExpected("a statement");
    }
}

void ScriptParser::ParseDim() {
    Advance();
    for (;;) {
        // Each name must follow dim or a comma, and the message names which one came before.
        if (!At(Kind::Name)) FailExpected("a name to declare after " + lexer_.Describe(previous_));
        const ScriptToken name = token_;
        const std::string_view spelling = lexer_.Spelling(name);
        // FindName searches every enclosing block, so reusing a name of an outer block is a
        // duplicate rather than a shadow; the check runs before Advance so the error points at the
        // name.
        if (FindName(spelling))
            Fail(ScriptErrorNumber::DuplicateDeclaration, name.offset,
                 "Duplicate declaration: " + ScriptLexer::Quote(spelling) + " is already declared");
        Advance();
        if (!At(Kind::As)) FailExpected("'as' and a type after the name " + ScriptLexer::Quote(spelling));
        Advance();
        ScriptType type = ScriptType::Text;
        // The type words are plain names compared without case, not keywords; typeName is used
        // only when the token is a Name.
        const std::string_view typeName = lexer_.Spelling(token_);
        if (At(Kind::Name) && ScriptLexer::SameName(typeName, "string")) {
            type = ScriptType::Text;
        } else if (At(Kind::Name) && ScriptLexer::SameName(typeName, "integer")) {
            type = ScriptType::Integer;
        } else if (At(Kind::Name) && ScriptLexer::SameName(typeName, "double")) {
            type = ScriptType::Double;
        } else if (At(Kind::Name) && ScriptLexer::SameName(typeName, "boolean")) {
            type = ScriptType::Boolean;
        } else if (At(Kind::Name)) {
            Fail(ScriptErrorNumber::UnknownType, token_.offset,
                 "Unknown type: " + ScriptLexer::Quote(typeName) +
                     "; the types are string, integer, double and boolean");
        } else {
            FailExpected("a type (string, integer, double or boolean) after 'as'");
        }
        Advance();
        ScriptProgram& p = *program_;
        // The slot keeps the name as an offset and length into the source, which FindName compares
        // against.
        p.slots.push_back({type, name.offset, name.length});
        const auto slot = static_cast<std::uint32_t>(p.slots.size() - 1);
        // The name is visible from here on, so dim a as integer, a as double fails on the second
        // a.
        visible_.push_back({HashName(spelling), slot});
        AddStatement({ScriptStatementKind::Dim, name.offset, slot, 0, 0});
        // Without a comma the dim ends, and ParseBlock checks for the line end.
        if (!At(Kind::Comma)) return;
        Advance();
    }
}

void ScriptParser::ParseAssignment() {
    const ScriptToken name = token_;
    const std::string_view spelling = lexer_.Spelling(name);
    Advance();
    // '=' is checked before the name is looked up, so x y reports the missing '=' even when x is
    // not declared.
    if (!At(Kind::Equal)) FailExpected("'=' after the name " + ScriptLexer::Quote(spelling));
    const VisibleName* variable = FindName(spelling);
    if (!variable) FailUnknownName(name);
    // The slot is copied at once because the pointer points into visible_, which a later dim may
    // reallocate.
    const std::uint32_t slot = variable->slot;
    // The statement's offset is that of the '='.
    const std::uint32_t offset = token_.offset;
    Advance();
    // The value is parsed at level 0, so in x = a = b the second = is a comparison and x receives
    // its result.
    const std::uint32_t value = ParseValue(0);
    AddStatement({ScriptStatementKind::Assign, offset, slot, value, 0});
}

void ScriptParser::ParseIf(bool singleLine) {
    const ScriptToken ifToken = token_;
    // Each if counts one nesting level, so ifs nested in blocks are bounded by kMaxNesting like
    // parentheses.
    EnterNesting();
    Advance();
    // Clauses of ifs nested in this one's blocks are pushed and trimmed before control returns
    // here, so this if's clauses stay contiguous above clauseBase.
    const std::size_t clauseBase = clauseScratch_.size();
    std::uint32_t elseBlock = ScriptProgram::kNoBlock;
    std::uint32_t condition = ParseValue(0);
    if (!At(Kind::Then)) FailExpected("'then' after the condition of 'if'");
    Advance();
    // What follows then picks the form: anything on the same line makes a one-line if, and a line
    // end makes a block if.
    if (!AtLineEnd()) {
        // The one-line form: one statement, and perhaps one after else.
        clauseScratch_.push_back({condition, ParseSingleStatementBlock()});
        // A nested one-line if reaches this test first, so in if a then if b then print 1 else
        // print 2 the else belongs to if b.
        if (At(Kind::Else)) {
            Advance();
            elseBlock = ParseSingleStatementBlock();
        }
    } else if (singleLine) {
        // A one-line if cannot hold a block if: if a then if b then, followed by a line end, fails
        // here.
        FailExpected("a statement after 'then' in a one-line if");
    } else {
        clauseScratch_.push_back({condition, ParseBlock(/*nested*/ true)});
        while (At(Kind::ElseIf)) {
            Advance();
            condition = ParseValue(0);
            if (!At(Kind::Then)) FailExpected("'then' after the condition of 'elseif'");
            Advance();
            if (!AtLineEnd()) FailExpected("the end of the line after 'then'");
            clauseScratch_.push_back({condition, ParseBlock(/*nested*/ true)});
        }
        if (At(Kind::Else)) {
            Advance();
            if (!AtLineEnd()) FailExpected("the end of the line after 'else'");
            elseBlock = ParseBlock(/*nested*/ true);
            // The else block stops at elseif or else too, and either one is misplaced after else.
            if (At(Kind::ElseIf) || At(Kind::Else))
                Fail(ScriptErrorNumber::Syntax, token_.offset,
                     "Syntax error: " + lexer_.Describe(token_) + " cannot follow 'else'");
        }
        // Reached with End when the script stops inside the block; the error points at the if, not
        // at the end of the script.
        if (!At(Kind::EndKeyword))
            Fail(ScriptErrorNumber::Syntax, ifToken.offset, "Syntax error: this 'if' has no 'end if'");
        Advance();
        if (!At(Kind::If)) FailExpected("'if' after 'end'");
        Advance();
    }
    ScriptProgram& p = *program_;
    // The clauses are copied as one run recorded by first index and count, and elseBlock stays
    // kNoBlock when there is no else.
    const auto firstClause = static_cast<std::uint32_t>(p.clauses.size());
    p.clauses.insert(p.clauses.end(), clauseScratch_.begin() + static_cast<std::ptrdiff_t>(clauseBase),
                     clauseScratch_.end());
    const auto clauseCount = static_cast<std::uint32_t>(clauseScratch_.size() - clauseBase);
    clauseScratch_.resize(clauseBase);
    AddStatement({ScriptStatementKind::If, ifToken.offset, firstClause, clauseCount, elseBlock});
    LeaveNesting();
}

// True when the token before the current one can end a value, so an operator could follow it.
bool ScriptParser::EndedWithValue() const {
    switch (previous_.kind) {
    case Kind::Integer:
    case Kind::Double:
    case Kind::Text:
    case Kind::True:
    case Kind::False:
    case Kind::Name:
    case Kind::RightParen: return true;
    default: return false;
    }
}

// ---- Values ------------------------------------------------------------------------------------

void ScriptParser::EnterNesting() {
    // depth_ rises before the check, so 200 levels pass and the 201st fails; a throw skips
    // LeaveNesting, which is why Parse resets depth_.
    if (++depth_ > ScriptLimits::kMaxNesting)
        Fail(ScriptErrorNumber::NestedTooDeeply, token_.offset,
             "Nested too deeply: more than " + Str(ScriptLimits::kMaxNesting) +
                 " levels of parentheses, operators, function calls or if blocks");
}

std::uint32_t ScriptParser::AddNode(const ScriptNode& node) {
    program_->nodes.push_back(node);
    return static_cast<std::uint32_t>(program_->nodes.size() - 1);
}

// Literal values go to the constants table, and the node refers to one by index in a.
std::uint32_t ScriptParser::AddConstant(ScriptValue value, std::uint32_t offset) {
    program_->constants.push_back(std::move(value));
    ScriptNode node{ScriptNodeKind::Constant};
    node.offset = offset;
    node.a = static_cast<std::uint32_t>(program_->constants.size() - 1);
    return AddNode(node);
}

// Takes operators of at least minPrecedence, and parses each right operand one level above its
// operator, so an equal or looser operator after it returns here and joins this chain. The links
// of one chain therefore never rise in precedence from left to right: a and b or c gives a, [and
// b, or c], while a - b * c gives a, [- (b * c)].
std::uint32_t ScriptParser::ParseValue(int minPrecedence) {
    EnterNesting();
    const std::uint32_t first = ParseOperand();
    // Deeper calls trim the links they push before returning, so only this level's links lie above
    // base.
    const std::size_t base = linkScratch_.size();
    for (;;) {
        const BinaryOperator binary = BinaryOperatorOf(token_.kind);
        if (binary.precedence == 0 || binary.precedence < minPrecedence) break;
        const std::uint32_t offset = token_.offset;
        Advance();
        SkipNewlines();  // an operator at the end of a line continues the value on the next
        // So print 1 + on one line and x = 2 on the next form one statement, print 1 + x = 2, with
        // = read as a comparison.
        PushLink(binary.op, offset, ParseValue(binary.precedence + 1));
    }
    LeaveNesting();
    // A lone operand gets no Chain node; its own node is returned.
    return linkScratch_.size() == base ? first : FinishChain(first, base);
}

void ScriptParser::PushLink(ScriptOp op, std::uint32_t offset, std::uint32_t node) {
    linkScratch_.push_back({op, offset, node});
}

std::uint32_t ScriptParser::FinishChain(std::uint32_t first, std::size_t base) {
    ScriptProgram& p = *program_;
    ScriptNode chain{ScriptNodeKind::Chain};
    // The chain takes the offset of its first operand; a is that operand, b the first link index
    // and c the link count.
    chain.offset = p.nodes[first].offset;
    chain.a = first;
    chain.b = static_cast<std::uint32_t>(p.links.size());
    chain.c = static_cast<std::uint32_t>(linkScratch_.size() - base);
    p.links.insert(p.links.end(), linkScratch_.begin() + static_cast<std::ptrdiff_t>(base), linkScratch_.end());
    linkScratch_.resize(base);
    return AddNode(chain);
}

std::uint32_t ScriptParser::ParseOperand() {
    const Kind kind = token_.kind;
    const std::uint32_t offset = token_.offset;
    switch (kind) {
    case Kind::Minus:
    case Kind::Plus:
    case Kind::Not: {
        Advance();
        // A line end may follow a prefix operator too, as after a binary one.
        SkipNewlines();
        const std::uint32_t operand = ParseValue(kind == Kind::Not ? kNotOperandPrecedence : kSignOperandPrecedence);
        return AddNodeOf(kind == Kind::Not ? ScriptNodeKind::Not
                         : kind == Kind::Minus ? ScriptNodeKind::Negate
                                               : ScriptNodeKind::UnaryPlus,
                         offset, operand);
    }
    case Kind::LeftParen: {
        // The depth rises before Advance, so a line end right after '(' is already skipped.
        ++parenDepth_;
        Advance();
        const std::uint32_t inner = ParseValue(0);
        CloseParenthesis(offset, /*inCall*/ false);
        // Parentheses get no node of their own: the grouping lives only in the shape of the tree.
        return inner;
    }
    case Kind::Name:
        Advance();
        // A name directly followed by '(' is a call, otherwise a variable; Advance has moved the
        // name into previous_.
        return At(Kind::LeftParen) ? ParseCall(previous_) : ParseVariable(previous_);
    default: return ParseLiteral();
    }
}

std::uint32_t ScriptParser::ParseLiteral() {
    const ScriptToken token = token_;
    switch (token.kind) {
    case Kind::Integer: Advance(); return AddConstant(ScriptValue::FromInteger(token.integer), token.offset);
    case Kind::Double: Advance(); return AddConstant(ScriptValue::FromDouble(token.number), token.offset);
    case Kind::Text: Advance(); return AddConstant(ScriptValue::FromText(lexer_.TextValue(token)), token.offset);
    case Kind::True: Advance(); return AddConstant(ScriptValue::FromBoolean(true), token.offset);
    case Kind::False: Advance(); return AddConstant(ScriptValue::FromBoolean(false), token.offset);
    // Any other token starts no value; FailNoValue always throws.
    default: FailNoValue();
    }
}

std::uint32_t ScriptParser::ParseVariable(const ScriptToken& name) {
    // The variable must have been declared by dim earlier, in this block or an enclosing one.
    const VisibleName* variable = FindName(lexer_.Spelling(name));
    if (!variable) FailUnknownName(name);
    return AddNodeOf(ScriptNodeKind::Variable, name.offset, variable->slot);
}

std::uint32_t ScriptParser::AddNodeOf(ScriptNodeKind kind, std::uint32_t offset, std::uint32_t a) {
    ScriptNode node{kind};
    node.offset = offset;
    node.a = a;
    return AddNode(node);
}

void ScriptParser::FailNoValue() const {
    // A line that ends after an operator: point at the operator.
    if (newlineBefore_ || At(Kind::Newline) || At(Kind::End))
        Fail(ScriptErrorNumber::Syntax, newlineBefore_ ? previous_.offset : token_.offset,
             "Syntax error: expected a value after " + lexer_.Describe(previous_) +
                 (newlineBefore_ ? ", at the end of the line" : ", found " + lexer_.Describe(token_)));
    FailExpected("a value after " + lexer_.Describe(previous_));
}

void ScriptParser::FailUnknownName(const ScriptToken& name) const {
    Fail(ScriptErrorNumber::UnknownName, name.offset,
         "Unknown name " + ScriptLexer::Quote(lexer_.Spelling(name)));
}

// Expects the ")" that closes `open`. When the script goes on with a new statement instead,
// the "(" is the mistake to point at.
void ScriptParser::CloseParenthesis(std::uint32_t open, bool inCall) {
    if (!At(Kind::RightParen)) {
        // For print (1 + 2, then a line end and print 3, the line end is skipped inside the
        // parentheses and print follows it, so the error points at '(' rather than at print.
        const bool statementFollows = At(Kind::Print) || At(Kind::Dim) || At(Kind::If) || At(Kind::Else) ||
                                      At(Kind::ElseIf) || At(Kind::EndKeyword);
        if (At(Kind::End) || (newlineBefore_ && statementFollows))
            Fail(ScriptErrorNumber::Syntax, open, "Syntax error: this '(' has no ')' to close it");
        FailExpected(inCall ? "',' or ')'" : "')'");
    }
    // The depth drops before Advance, so a line end after ')' is seen again as the end of the
    // statement.
    --parenDepth_;
    Advance();
}

std::uint32_t ScriptParser::ParseCall(const ScriptToken& name) {
    // The function is looked up before any argument, so an unknown function fails at its name.
    const ScriptFunctionInfo* info = ScriptFunctions::Find(lexer_.Spelling(name));
    if (!info) FailUnknownFunction(name);
    const std::uint32_t nameOffset = name.offset;  // `name` may be previous_, which moves on
    const std::uint32_t open = token_.offset;
    ++parenDepth_;
    Advance();
    const std::size_t base = argumentScratch_.size();
    // f() gives no arguments, while f(1,) fails in ParseValue with no value after ','.
    if (!At(Kind::RightParen)) {
        for (;;) {
            PushArgument(ParseValue(0));
            if (!At(Kind::Comma)) break;
            Advance();
        }
    }
    CloseParenthesis(open, /*inCall*/ true);
    return FinishCall(*info, nameOffset, base);
}

void ScriptParser::PushArgument(std::uint32_t node) { argumentScratch_.push_back(node); }

std::uint32_t ScriptParser::FinishCall(const ScriptFunctionInfo& info, std::uint32_t nameOffset, std::size_t base) {
    const auto count = static_cast<int>(argumentScratch_.size() - base);
    // kAnyCount lifts only the upper bound; minArguments still holds.
    const bool tooMany = info.maxArguments != ScriptFunctions::kAnyCount && count > info.maxArguments;
    if (count < info.minArguments || tooMany) FailArgumentCount(info, nameOffset, count);
    ScriptProgram& p = *program_;
    // IIf gets its own node kind, and every other function shares Call; function holds the id
    // either way, b the first argument index and c the count.
    ScriptNode node{info.id == ScriptFunctionId::IIf ? ScriptNodeKind::IIf : ScriptNodeKind::Call};
    node.function = static_cast<std::uint8_t>(info.id);
    node.offset = nameOffset;
    node.b = static_cast<std::uint32_t>(p.arguments.size());
    node.c = static_cast<std::uint32_t>(count);
    p.arguments.insert(p.arguments.end(), argumentScratch_.begin() + static_cast<std::ptrdiff_t>(base),
                       argumentScratch_.end());
    argumentScratch_.resize(base);
    return AddNode(node);
}

void ScriptParser::FailUnknownFunction(const ScriptToken& name) const {
    Fail(ScriptErrorNumber::UnknownFunction, name.offset,
         "Unknown function " + ScriptLexer::Quote(lexer_.Spelling(name)));
}

void ScriptParser::FailArgumentCount(const ScriptFunctionInfo& info, std::uint32_t nameOffset, int count) const {
    String takes;
    // For example, min 2 and max 3 give "2 or 3 arguments", min = max = 1 gives "1 argument", and
    // kAnyCount with min 1 gives "1 or more arguments".
    if (info.maxArguments == ScriptFunctions::kAnyCount)
        takes = Str(info.minArguments) + " or more arguments";
    else if (info.minArguments == info.maxArguments)
        takes = Plural(info.minArguments, "argument");
    else
        takes = Str(info.minArguments) + " or " + Plural(info.maxArguments, "argument");
    Fail(ScriptErrorNumber::WrongArgumentCount, nameOffset,
         "Wrong number of arguments: " + String(info.name) + " takes " + takes + ", not " + Str(count));
}

// ---- Names -------------------------------------------------------------------------------------

std::uint32_t ScriptParser::HashName(std::string_view name) const {
    // 32-bit FNV-1a over the name's bytes, each passed through utf8::FoldAscii first; FindName
    // needs names that SameName calls one to hash alike.
    std::uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ utf8::FoldAscii(static_cast<unsigned char>(c))) * 16777619u;
    return hash;
}

const ScriptParser::VisibleName* ScriptParser::FindName(std::string_view name) const {
    const std::uint32_t hash = HashName(name);
    // The newest declarations are searched first; a hash match is then confirmed with SameName
    // against the spelling at the declaration in the source, because different names can share a
    // hash.
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) {
        if (it->hash != hash) continue;
        const ScriptSlot& slot = program_->slots[it->slot];
        if (ScriptLexer::SameName(source_.substr(slot.nameOffset, slot.nameLength), name)) return &*it;
    }
    return nullptr;
}

}  // namespace fw::script
