/*
 * Executes a compiled script by walking its statement and expression tables: Run resets the
 * per-run state and gives each variable slot its type's default, RunBlock and RunStatement walk
 * the statements, and Evaluate recurses through expression nodes. Each node evaluated takes one
 * budget step, and text that is copied, joined or compared is charged by byte count. Function
 * arguments go on one shared argument stack and are popped back to their base after each call, so
 * nested calls stack above one another. Operator chains fold left to right, with 'and'/'or'
 * skipping their right side and whole-number arithmetic moving to doubles on overflow; every type
 * error is thrown with the source offset it belongs to.
 */
#include "framework/script/ScriptInterpreter.h"

#include <cmath>

#include "framework/script/ScriptError.h"
#include "framework/script/ScriptFunctions.h"
#include "framework/script/ScriptLexer.h"
#include "framework/script/ScriptLimits.h"

namespace fw::script {

namespace {

// Gives the source spelling of an operator for error messages; every enumerator has a case, so "?"
// comes back only for a value outside the enum.
const char* Spelling(ScriptOp op) {
    switch (op) {
    case ScriptOp::Or: return "or";
    case ScriptOp::And: return "and";
    case ScriptOp::Equal: return "=";
    case ScriptOp::NotEqual: return "<>";
    case ScriptOp::Less: return "<";
    case ScriptOp::Greater: return ">";
    case ScriptOp::LessEqual: return "<=";
    case ScriptOp::GreaterEqual: return ">=";
    case ScriptOp::Join: return "&";
    case ScriptOp::Add: return "+";
    case ScriptOp::Subtract: return "-";
    case ScriptOp::Mod: return "mod";
    case ScriptOp::IntDivide: return "\\";
    case ScriptOp::Multiply: return "*";
    case ScriptOp::Divide: return "/";
    case ScriptOp::Power: return "^";
    }
    return "?";
}

// Marked cold and out of line so that the many error paths do not add throw code to the recursive
// evaluation functions that call them.
[[noreturn, gnu::cold, gnu::noinline]] void Throw(ScriptErrorNumber number, std::uint32_t offset, const String& message) {
    throw ScriptError(number, offset, message);
}

[[noreturn, gnu::cold, gnu::noinline]] void Mismatch(std::uint32_t offset, const String& message) {
    Throw(ScriptErrorNumber::TypeMismatch, offset, "Type mismatch: " + message);
}

String Quoted(ScriptOp op) { return String("'") + Spelling(op) + "'"; }

// Turns a double result into a value, or throws: std::pow(-8, 0.5) is NaN and gives OutOfRange,
// while 1e308 * 10 is infinity and gives Overflow.
ScriptValue FiniteResult(double d, ScriptOp op, std::uint32_t offset) {
    if (std::isnan(d))
        Throw(ScriptErrorNumber::OutOfRange, offset,
              "Value out of range: " + Quoted(op) + " has no real result for these numbers");
    if (std::isinf(d)) Throw(ScriptErrorNumber::Overflow, offset, "Overflow: the result of " + Quoted(op) + " is too large");
    return ScriptValue::FromDouble(d);
}

[[noreturn, gnu::cold, gnu::noinline]] void DivisionByZero(ScriptOp op, std::uint32_t offset) {
    Throw(ScriptErrorNumber::DivisionByZero, offset, "Division by zero: the right side of " + Quoted(op) + " is 0");
}

}  // namespace

// The program and handler are kept as pointers, so both must outlive the run. The argument stack
// is cleared because a run that ended by a throw inside a call never popped its arguments.
void ScriptInterpreter::Run(const ScriptProgram& program, const PrintHandler& print) {
    program_ = &program;
    print_ = &print;
    budget_.Reset();
    argumentStack_.clear();
    variables_.clear();
    // variables_ is indexed by slot number, one default value per declared slot.
    for (const ScriptSlot& slot : program.slots) variables_.push_back(ScriptValue::DefaultOf(slot.type));
    // kNoBlock marks a program with no main block; the run then does nothing.
    if (program.mainBlock != ScriptProgram::kNoBlock) RunBlock(program.mainBlock);
}

void ScriptInterpreter::RunBlock(std::uint32_t block) {
    const ScriptBlock& b = program_->blocks[block];
    // A block is a run of `count` entries from `first` in blockItems, each the index of a
    // statement.
    for (std::uint32_t i = 0; i < b.count; ++i) RunStatement(program_->statements[program_->blockItems[b.first + i]]);
}

void ScriptInterpreter::RunStatement(const ScriptStatement& statement) {
    switch (statement.kind) {
    case ScriptStatementKind::Dim:
        // Each time a Dim runs, the variable goes back to its type's default and any earlier value
        // is discarded.
        variables_[statement.a] = ScriptValue::DefaultOf(program_->slots[statement.a].type);
        return;
    case ScriptStatementKind::Assign: Assign(statement.a, Evaluate(statement.b), statement.offset); return;
    case ScriptStatementKind::Print: {
        const ScriptValue value = Evaluate(statement.b);
        // Text is handed to the handler as it stands; only other kinds are converted with ToText.
        if (value.IsText())
            (*print_)(value.Text());
        else
            (*print_)(value.ToText());
        return;
    }
    case ScriptStatementKind::If: {
        // For an if, `a` is the first clause, `b` the clause count and `c` the else block. Clauses
        // are tried in order; the first true condition runs its block, and the later conditions
        // are never evaluated.
        for (std::uint32_t i = 0; i < statement.b; ++i) {
            const ScriptClause& clause = program_->clauses[statement.a + i];
            const std::uint32_t at = program_->nodes[clause.condition].offset;
            if (Condition(Evaluate(clause.condition), at, "the condition of 'if'")) {
                RunBlock(clause.block);
                return;
            }
        }
        if (statement.c != ScriptProgram::kNoBlock) RunBlock(statement.c);
        return;
    }
    }
}

// Converts the value to the slot's declared type before storing it: Text takes any kind by
// converting it, Integer truncates a double and refuses other kinds, Double widens integers, and
// Boolean takes only booleans. refuse throws through Mismatch and never returns.
void ScriptInterpreter::Assign(std::uint32_t slot, ScriptValue&& value, std::uint32_t offset) {
    const ScriptSlot& s = program_->slots[slot];
    ScriptValue& target = variables_[slot];
    auto refuse = [&](const char* type, const char* hint) {
        const std::string_view name(program_->source.data() + s.nameOffset, s.nameLength);
        Mismatch(offset, String("cannot assign ") + ScriptValue::KindName(value.Type()) + " to the " + type +
                             " variable " + ScriptLexer::Quote(name) + hint);
    };
    switch (s.type) {
    case ScriptType::Text: value.ConvertToText(); break;
    case ScriptType::Integer:
        if (value.Type() == ScriptType::Double) value = ScriptValue::FromInteger(ScriptValue::Truncate(value.Number()));
        if (!value.IsInteger())
            refuse("integer", value.IsText() ? "; use Val to read a number from text" : "");
        break;
    case ScriptType::Double:
        if (!value.IsNumber()) refuse("double", value.IsText() ? "; use Val to read a number from text" : "");
        // Only numbers get here, because refuse has thrown for anything else.
        value = ScriptValue::FromDouble(value.Number());
        break;
    case ScriptType::Boolean:
        if (!value.IsBoolean()) refuse("boolean", "");
        break;
    }
    target = std::move(value);
}

// Conditions must be true booleans; numbers and text are never read as true or false.
bool ScriptInterpreter::Condition(const ScriptValue& value, std::uint32_t offset, const char* where) const {
    if (!value.IsBoolean())
        Mismatch(offset, String(where) + " must be true or false, not " + ScriptValue::KindName(value.Type()));
    return value.Boolean();
}

void ScriptInterpreter::RequireBoolean(const ScriptValue& value, const ScriptLink& link, const char* side) const {
    if (!value.IsBoolean())
        Mismatch(link.offset, String("the ") + side + " side of " + Quoted(link.op) + " must be true or false, not " +
                                  ScriptValue::KindName(value.Type()));
}

// ---- Values ------------------------------------------------------------------------------------

ScriptValue ScriptInterpreter::Evaluate(std::uint32_t index) {
    const ScriptNode& node = program_->nodes[index];
    // The step is taken per node, so the budget counts expression nodes evaluated, not statements
    // run.
    budget_.Step(node.offset);
    switch (node.kind) {
    case ScriptNodeKind::Constant: {
        const ScriptValue& constant = program_->constants[node.a];
        // Returning the constant copies it, so its text is charged by byte count; variables below
        // are charged the same way.
        if (constant.IsText()) budget_.ChargeBytes(constant.Text().size(), node.offset);
        return constant;
    }
    case ScriptNodeKind::Variable: {
        const ScriptValue& variable = variables_[node.a];
        if (variable.IsText()) budget_.ChargeBytes(variable.Text().size(), node.offset);
        return variable;
    }
    case ScriptNodeKind::Negate:
    case ScriptNodeKind::UnaryPlus: return EvaluateSign(node);
    case ScriptNodeKind::Not: return EvaluateNot(node);
    case ScriptNodeKind::Chain: return EvaluateChain(node);
    case ScriptNodeKind::Call: return EvaluateCall(node);
    case ScriptNodeKind::IIf: return EvaluateIIf(node);
    }
    // Reached only for a node kind outside the enum.
    return ScriptValue();
}

ScriptValue ScriptInterpreter::EvaluateNot(const ScriptNode& node) {
    const ScriptValue operand = Evaluate(node.a);
    if (!operand.IsBoolean())
        Mismatch(node.offset, String("'not' needs true or false, not ") + ScriptValue::KindName(operand.Type()));
    return ScriptValue::FromBoolean(!operand.Boolean());
}

ScriptValue ScriptInterpreter::EvaluateSign(const ScriptNode& node) {
    ScriptValue operand = Evaluate(node.a);
    const bool negate = node.kind == ScriptNodeKind::Negate;
    if (!operand.IsNumber())
        Mismatch(node.offset, String(negate ? "'-'" : "'+'") + " needs a number, not " +
                                  ScriptValue::KindName(operand.Type()));
    if (!negate) return operand;
    // INT64_MIN has no positive int64 counterpart, so negating it gives the double
    // 9223372036854775808.0 rather than overflowing; doubles are negated as doubles.
    if (operand.IsInteger() && operand.Integer() != INT64_MIN) return ScriptValue::FromInteger(-operand.Integer());
    return ScriptValue::FromDouble(-operand.Number());
}

// `a` is the first operand; links b to b+c-1 each carry an operator and a right operand, folded
// into `accumulated` strictly left to right.
ScriptValue ScriptInterpreter::EvaluateChain(const ScriptNode& node) {
    ScriptValue accumulated = Evaluate(node.a);
    for (std::uint32_t i = 0; i < node.c; ++i) {
        const ScriptLink& link = program_->links[node.b + i];
        if (link.op == ScriptOp::And || link.op == ScriptOp::Or) {
            RequireBoolean(accumulated, link, "left");
            // The right side is not evaluated when the left decides.
            if (accumulated.Boolean() == (link.op == ScriptOp::Or)) continue;
            // When the left side does not decide, the result is the right side, which must itself
            // be a boolean.
            accumulated = Evaluate(link.node);
            RequireBoolean(accumulated, link, "right");
            continue;
        }
        ScriptValue right = Evaluate(link.node);
        Apply(link.op, accumulated, right, link.offset);
    }
    return accumulated;
}

ScriptValue ScriptInterpreter::EvaluateCall(const ScriptNode& node) {
    const std::size_t base = argumentStack_.size();
    // Arguments of nested calls are pushed and popped above this call's, so once each argument is
    // evaluated, this call's values sit contiguously from `base`.
    for (std::uint32_t i = 0; i < node.c; ++i) PushArgument(Evaluate(program_->arguments[node.b + i]));
    return FinishCall(node, base);
}

void ScriptInterpreter::PushArgument(ScriptValue&& value) { argumentStack_.push_back(std::move(value)); }

ScriptValue ScriptInterpreter::FinishCall(const ScriptNode& node, std::size_t base) {
    // Call receives the arguments in place and may change them; the resize afterwards pops them.
    // If Call throws, they stay until the next Run clears the stack.
    ScriptValue result = ScriptFunctions::Call(static_cast<ScriptFunctionId>(node.function),
                                               argumentStack_.data() + base, node.c, node.offset, budget_);
    argumentStack_.resize(base);
    return result;
}

// The parser's IIf node is read as three arguments. Only the chosen branch is evaluated, so the
// other branch costs no budget and raises no error.
ScriptValue ScriptInterpreter::EvaluateIIf(const ScriptNode& node) {
    const std::uint32_t* args = program_->arguments.data() + node.b;
    const bool choice = Condition(Evaluate(args[0]), node.offset, "the first argument of IIf");
    return Evaluate(choice ? args[1] : args[2]);
}

// '&' always joins and comparisons go to Compare. '+' joins two texts and refuses text with a
// number; every other case, including booleans with '+', goes to Arithmetic, which reports the
// mismatch.
void ScriptInterpreter::Apply(ScriptOp op, ScriptValue& left, ScriptValue& right, std::uint32_t offset) {
    switch (op) {
    case ScriptOp::Join: Join(left, right, offset); return;
    case ScriptOp::Equal:
    case ScriptOp::NotEqual:
    case ScriptOp::Less:
    case ScriptOp::Greater:
    case ScriptOp::LessEqual:
    case ScriptOp::GreaterEqual: left = Compare(op, left, right, offset); return;
    case ScriptOp::Add:
        if (left.IsText() && right.IsText()) {
            Join(left, right, offset);
            return;
        }
        if ((left.IsText() && right.IsNumber()) || (left.IsNumber() && right.IsText()))
            Mismatch(offset, "'+' cannot add text and a number; use '&' to join them, or Val to read the number");
        break;
    default: break;
    }
    left = Arithmetic(op, left, right, offset);
}

// Both sides become text in place. The combined length is checked in 64 bits, so the sum cannot
// wrap, before any append; only the added bytes are charged.
void ScriptInterpreter::Join(ScriptValue& left, ScriptValue& right, std::uint32_t offset) {
    left.ConvertToText();
    right.ConvertToText();
    const std::size_t added = right.Text().size();
    ScriptBudget::CheckTextLength(static_cast<std::uint64_t>(left.Text().size()) + added, offset);
    budget_.ChargeBytes(added, offset);
    left.MutableText() += right.Text();
}

// Two integers use exact int64 arithmetic with overflow checks; an overflow breaks out to the
// double path, so 9223372036854775807 + 1 gives the double 9223372036854775808. '/' and '^' always
// use doubles: 7 / 2 is 3.5.
ScriptValue ScriptInterpreter::Arithmetic(ScriptOp op, const ScriptValue& left, const ScriptValue& right,
                                          std::uint32_t offset) {
    if (!left.IsNumber() || !right.IsNumber()) {
        const ScriptValue& wrong = left.IsNumber() ? right : left;
        Mismatch(offset, Quoted(op) + " needs numbers, not " + ScriptValue::KindName(wrong.Type()));
    }
    if (left.IsInteger() && right.IsInteger()) {
        const std::int64_t a = left.Integer();
        const std::int64_t b = right.Integer();
        std::int64_t result = 0;
        switch (op) {
        case ScriptOp::Add:
            if (!__builtin_add_overflow(a, b, &result)) return ScriptValue::FromInteger(result);
            break;
        case ScriptOp::Subtract:
            if (!__builtin_sub_overflow(a, b, &result)) return ScriptValue::FromInteger(result);
            break;
        case ScriptOp::Multiply:
            if (!__builtin_mul_overflow(a, b, &result)) return ScriptValue::FromInteger(result);
            break;
        case ScriptOp::IntDivide:
            if (b == 0) DivisionByZero(op, offset);
            if (a == INT64_MIN && b == -1) break;
            return ScriptValue::FromInteger(a / b);
        case ScriptOp::Mod:
            if (b == 0) DivisionByZero(op, offset);
            // Any integer mod -1 is 0, and answering directly avoids INT64_MIN % -1, which C++
            // does not define. Otherwise the sign follows the left side: -7 mod 3 is -1.
            return ScriptValue::FromInteger(b == -1 ? 0 : a % b);
        default: break;
        }
    }
    // Whole numbers that overflow go on as doubles.
    const double x = left.Number();
    const double y = right.Number();
    switch (op) {
    case ScriptOp::Add: return FiniteResult(x + y, op, offset);
    case ScriptOp::Subtract: return FiniteResult(x - y, op, offset);
    case ScriptOp::Multiply: return FiniteResult(x * y, op, offset);
    case ScriptOp::Divide:
        if (y == 0) DivisionByZero(op, offset);
        return FiniteResult(x / y, op, offset);
    case ScriptOp::IntDivide: {
        if (y == 0) DivisionByZero(op, offset);
        const double quotient = std::trunc(FiniteResult(x / y, op, offset).Number());
        if (quotient >= -9223372036854775808.0 && quotient < 9223372036854775808.0)
            return ScriptValue::FromInteger(static_cast<std::int64_t>(quotient));
        return ScriptValue::FromDouble(quotient);
    }
    case ScriptOp::Mod:
        if (y == 0) DivisionByZero(op, offset);
        // std::fmod takes the sign of the left side: 7.5 mod -2 is 1.5.
        return FiniteResult(std::fmod(x, y), op, offset);
    case ScriptOp::Power: return FiniteResult(std::pow(x, y), op, offset);
    default: break;
    }
    // Reached only for an operator that is not arithmetic.
    return ScriptValue();
}

// Works out a three-way order and then maps the operator onto it. Two integers compare exactly as
// int64, since above 2^53 distinct integers can become equal doubles; a mixed integer and double
// compares as doubles. Texts are charged the shorter length.
ScriptValue ScriptInterpreter::Compare(ScriptOp op, const ScriptValue& left, const ScriptValue& right,
                                       std::uint32_t offset) {
    int order = 0;
    if (left.IsNumber() && right.IsNumber()) {
        if (left.IsInteger() && right.IsInteger())
            order = left.Integer() < right.Integer() ? -1 : left.Integer() > right.Integer() ? 1 : 0;
        else
            order = left.Number() < right.Number() ? -1 : left.Number() > right.Number() ? 1 : 0;
    } else if (left.IsText() && right.IsText()) {
        budget_.ChargeBytes(left.Text().size() < right.Text().size() ? left.Text().size() : right.Text().size(),
                            offset);
        order = fw::Compare(left.Text(), right.Text());
    } else if (left.IsBoolean() && right.IsBoolean()) {
        if (op != ScriptOp::Equal && op != ScriptOp::NotEqual)
            Mismatch(offset, Quoted(op) + " cannot order true and false; use '=' or '<>'");
        // The order 1 for unequal booleans is read only by '=' and '<>', which the check above has
        // made the only operators allowed here.
        order = left.Boolean() == right.Boolean() ? 0 : 1;
    } else {
        Mismatch(offset, Quoted(op) + " cannot compare " + ScriptValue::KindName(left.Type()) + " with " +
                             ScriptValue::KindName(right.Type()) + "; use Val or Str to convert one of them");
    }
    switch (op) {
    case ScriptOp::Equal: return ScriptValue::FromBoolean(order == 0);
    case ScriptOp::NotEqual: return ScriptValue::FromBoolean(order != 0);
    case ScriptOp::Less: return ScriptValue::FromBoolean(order < 0);
    case ScriptOp::Greater: return ScriptValue::FromBoolean(order > 0);
    case ScriptOp::LessEqual: return ScriptValue::FromBoolean(order <= 0);
    // GreaterEqual is the only comparison left for the default.
    default: return ScriptValue::FromBoolean(order >= 0);
    }
}

}  // namespace fw::script
