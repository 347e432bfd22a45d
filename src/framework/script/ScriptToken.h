// One token of a script, as the lexer hands it to the parser.
#pragma once

#include <cstdint>

namespace fw::script {

enum class ScriptTokenKind : std::uint8_t {
    End,
    Newline,
    Name,
    Integer,
    Double,
    Text,
    // Keywords (reserved words).
    Dim,
    As,
    Print,
    If,
    Then,
    ElseIf,
    Else,
    EndKeyword,
    And,
    Or,
    Not,
    Mod,
    True,
    False,
    // Operators and punctuation.
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Ampersand,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    LeftParen,
    RightParen,
    Comma,
};

struct ScriptToken {
    ScriptTokenKind kind = ScriptTokenKind::End;
    std::uint32_t offset = 0;  // first byte in the source
    std::uint32_t length = 0;  // bytes in the source, quotes included for a text
    std::int64_t integer = 0;  // value of an Integer token
    double number = 0;         // value of a Double token
};

}  // namespace fw::script
