/*
 * Empties each table of a compiled program, keeping their capacity, and resets mainBlock to
 * kNoBlock.
 */
#include "framework/script/ScriptProgram.h"

namespace fw::script {

void ScriptProgram::Clear() {
    source.clear();
    nodes.clear();
    links.clear();
    arguments.clear();
    constants.clear();
    statements.clear();
    clauses.clear();
    blocks.clear();
    blockItems.clear();
    slots.clear();
    mainBlock = kNoBlock;
}

}  // namespace fw::script
