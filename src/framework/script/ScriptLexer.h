// Splits a script into tokens, one at a time.
//
//   blanks    space and tab, between tokens
//   newline   CR, LF or CRLF
//   comment   ' or // up to the end of the line
//   name      letter or _, then letters, digits, _; keywords are names of any case
//   number    digits [. digits] [e [+|-] digits], or . digits ...; "." whatever the locale
//   text      "..." with "" for a quote; it may run over line ends
//   operator  + - * / \ ^ & = <> < > <= >= ( ) ,
#pragma once

#include <string_view>

#include "framework/text/Text.h"
#include "framework/script/ScriptToken.h"

namespace fw::script {

class ScriptLexer {
public:
    explicit ScriptLexer(std::string_view source);

    // The next token; throws ScriptError on a character that starts no token, a malformed
    // number or a text without its closing quote.
    ScriptToken Next();

    // The text a Text token stands for, its quotes removed and "" read as one quote.
    String TextValue(const ScriptToken& token) const;
    std::string_view Spelling(const ScriptToken& token) const;

    // How an error message names a token: "'then'", "the end of the line", ...
    String Describe(const ScriptToken& token) const;

    static bool IsKeyword(ScriptTokenKind kind);
    // Whether two names are one: names are ASCII (letters, digits, "_"), so ASCII case is all
    // there is to ignore.
    static bool SameName(std::string_view a, std::string_view b);

    // A spelling as messages quote it: in single quotes, cut short after 32 characters, because
    // a name may come from document text and an error dialog must stay readable.
    static String Quote(std::string_view text);

private:
    ScriptToken LexNumber(std::size_t start);
    ScriptToken LexName(std::size_t start);
    ScriptToken LexText(std::size_t start);
    ScriptToken LexOperator(std::size_t start);
    [[noreturn]] void FailAt(std::size_t offset, String message) const;

    std::string_view source_;
    std::size_t pos_ = 0;
};

}  // namespace fw::script
