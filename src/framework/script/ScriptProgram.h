// A compiled script: flat tables of expression nodes and statements that index each other, so
// that compiling again reuses the tables' memory.
//
// An operator chain holds a first operand and the operators that follow it, each with its right
// operand; it is evaluated as a left fold, so long chains need no deep recursion.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/text/Text.h"
#include "framework/script/ScriptValue.h"

namespace fw::script {

enum class ScriptOp : std::uint8_t {
    Or,
    And,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Join,
    Add,
    Subtract,
    Mod,
    IntDivide,
    Multiply,
    Divide,
    Power,
};

enum class ScriptNodeKind : std::uint8_t { Constant, Variable, Negate, UnaryPlus, Not, Chain, Call, IIf };

struct ScriptNode {
    ScriptNodeKind kind;
    std::uint8_t function = 0;  // Call: the function's id
    std::uint32_t offset = 0;   // where errors of this node are reported
    // Constant: a = constant.  Variable: a = slot.  Negate, UnaryPlus, Not: a = operand.
    // Chain: a = first operand, b..b+c in links.  Call, IIf: b..b+c in arguments.
    std::uint32_t a = 0, b = 0, c = 0;
};

struct ScriptLink {
    ScriptOp op;
    std::uint32_t offset;  // the operator
    std::uint32_t node;    // its right operand
};

enum class ScriptStatementKind : std::uint8_t { Dim, Assign, Print, If };

struct ScriptStatement {
    ScriptStatementKind kind;
    std::uint32_t offset = 0;
    // Dim: a = slot.  Assign: a = slot, b = value node.  Print: b = value node.
    // If: a..a+b in clauses, c = the else block or kNoBlock.
    std::uint32_t a = 0, b = 0, c = 0;
};

struct ScriptClause {
    std::uint32_t condition;
    std::uint32_t block;
};

struct ScriptBlock {
    std::uint32_t first;  // in blockItems
    std::uint32_t count;
};

struct ScriptSlot {
    ScriptType type;
    std::uint32_t nameOffset;  // the name where it is declared
    std::uint32_t nameLength;
};

class ScriptProgram {
public:
    static constexpr std::uint32_t kNoBlock = UINT32_MAX;

    // Empties every table and keeps their memory.
    void Clear();

    String source;  // the text compiled, for error locations
    std::vector<ScriptNode> nodes;
    std::vector<ScriptLink> links;
    std::vector<std::uint32_t> arguments;  // node indexes
    std::vector<ScriptValue> constants;
    std::vector<ScriptStatement> statements;
    std::vector<ScriptClause> clauses;
    std::vector<ScriptBlock> blocks;
    std::vector<std::uint32_t> blockItems;  // statement indexes
    std::vector<ScriptSlot> slots;
    std::uint32_t mainBlock = kNoBlock;
};

}  // namespace fw::script
