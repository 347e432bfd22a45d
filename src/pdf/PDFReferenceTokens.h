// Finds the indirect references ("12 0 R") in one object's bytes by the token rules
// (PDFTokenRules), fed window by window so that a long object is never held whole: a reference is
// three tokens, two unsigned integers and the keyword R; strings, hex strings and comments are
// stepped over, so that text which merely reads like a reference names nothing. An object's text
// ends at its "endobj", or at "stream": its data names nothing, and "endstream endobj" follow it.
//   object   tokens up to endobj | stream | xref | trailer | startxref (keywords no object holds)
//   tokens   white space and comments set them apart; "<<" ">>" "[" "]" "{" "}" are tokens alone
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/PDFTokenRules.h"
#include "pdf/PDFXRefReader.h"

namespace quillark {

class PDFReferenceTokens {
public:
    // How literal strings are read: by the token rules, or, for an object that ends inside a
    // string (a damaged one, which readers mend each their own way), as if its parentheses were
    // plain delimiters, so that every reference its bytes may hold is counted.
    enum class Strings : std::uint8_t { Skipped, Read };
    explicit PDFReferenceTokens(Strings strings = Strings::Skipped) : strings_(strings) {}

    // Reads the next window of the object's bytes, calling visit(number) for each reference whose
    // "R" ends in it. True when the object's text ended in it: the bytes after are not its text.
    template <typename Visit>
    bool Feed(std::string_view bytes, Visit&& visit);
    // The object's bytes ended: a token they end with is read. True when its text was whole (no
    // string left open).
    template <typename Visit>
    bool Finish(Visit&& visit);

    // Each reference of one whole text (a dictionary, an object's text, the trailer's entries).
    template <typename Visit>
    static void ForEach(std::string_view text, Visit&& visit) {
        PDFReferenceTokens tokens;
        if (!tokens.Feed(text, visit) && !tokens.Finish(visit)) {
            PDFReferenceTokens loose(Strings::Read);
            if (!loose.Feed(text, visit)) loose.Finish(visit);
        }
    }

private:
    using Rules = PDFTokenRules;
    static constexpr std::int64_t kNone = -1;  // a token that is no unsigned integer
    // An integer this large names no object; it stays this large however many digits follow.
    static constexpr std::int64_t kTooLarge = std::int64_t{1} << 40;

    enum class Mode : std::uint8_t { Between, Regular, Literal, Hex, Comment, AfterLess };

    // One token ended: an integer's value, or kNone.
    void Push(std::int64_t value) {
        beforeLast_ = last_;
        last_ = value;
    }
    // The regular token in hand ended. True when it ends the object's text.
    template <typename Visit>
    bool EndRegular(Visit&& visit);
    bool WordIs(std::string_view keyword) const {
        return length_ == keyword.size() && std::string_view(word_, length_) == keyword;
    }

    Strings strings_;
    Mode mode_ = Mode::Between;
    Rules::Literal literal_;
    std::int64_t last_ = kNone;
    std::int64_t beforeLast_ = kNone;
    // The regular token in hand: its length, its first bytes (enough for any keyword that
    // matters), and its value while it is all digits.
    std::size_t length_ = 0;
    char word_[10] = {};
    std::int64_t value_ = 0;
    bool digits_ = true;
};

template <typename Visit>
bool PDFReferenceTokens::EndRegular(Visit&& visit) {
    mode_ = Mode::Between;
    if (digits_) {
        Push(value_);
        return false;
    }
    if (word_[0] == '/') {  // a name
        Push(kNone);
        return false;
    }
    if (WordIs("R")) {
        // Numbers past the format's limit name no object the program could write.
        if (last_ != kNone && beforeLast_ > 0 && beforeLast_ <= PDFXRefReader::kMaxObjectNumber)
            visit(static_cast<int>(beforeLast_));
        Push(kNone);
        return false;
    }
    Push(kNone);
    return WordIs("endobj") || WordIs("stream") || WordIs("xref") || WordIs("trailer") || WordIs("startxref");
}

template <typename Visit>
bool PDFReferenceTokens::Feed(std::string_view bytes, Visit&& visit) {
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        switch (mode_) {
        case Mode::Between: {
            while (i < n && Rules::Is(static_cast<unsigned char>(bytes[i]), Rules::kSpace)) ++i;
            if (i == n) break;
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (!Rules::Is(c, Rules::kEndsRegular) || c == '/') {
                // A name, a number or a keyword; a name's "/" begins it.
                mode_ = Mode::Regular;
                length_ = 0;
                digits_ = true;
                value_ = 0;
            } else if (c == '%') {
                mode_ = Mode::Comment;
                ++i;
            } else if (c == '(' && strings_ == Strings::Skipped) {
                mode_ = Mode::Literal;
                literal_ = {};
                ++i;
            } else if (c == '<') {
                mode_ = Mode::AfterLess;
                ++i;
            } else {
                Push(kNone);  // a bracket, a brace, ">", or a parenthesis read as a delimiter
                ++i;
            }
            break;
        }
        case Mode::Regular: {
            // One pass over the token's bytes: where it ends, its first bytes, and its value while
            // it is all digits. A name's "/" ends no token it begins.
            if (length_ == 0 && bytes[i] == '/') {
                word_[0] = '/';
                length_ = 1;
                digits_ = false;
                ++i;
            }
            for (; i < n; ++i) {
                const auto c = static_cast<unsigned char>(bytes[i]);
                const std::uint16_t classes = Rules::kClasses[c];
                if (classes & Rules::kEndsRegular) break;
                if (length_ < sizeof word_) word_[length_] = static_cast<char>(c);
                ++length_;
                if (!digits_) continue;
                if (classes & Rules::kDigit) {
                    value_ = std::min(value_ * 10 + (c - '0'), kTooLarge);
                } else {
                    digits_ = false;
                }
            }
            if (i < n && EndRegular(visit)) return true;
            break;
        }
        case Mode::Literal: {
            const std::size_t end = Rules::LiteralEnd(bytes, i, literal_);
            if (end == std::string_view::npos) return false;
            i = end;
            mode_ = Mode::Between;
            Push(kNone);
            break;
        }
        case Mode::AfterLess:
            if (bytes[i] == '<') {
                ++i;
                mode_ = Mode::Between;
                Push(kNone);
            } else {
                mode_ = Mode::Hex;
            }
            break;
        case Mode::Hex: {
            const Rules::HexStop stop = Rules::HexEnd(bytes, i);
            i = stop.at;
            if (!stop.closed && i == n) return false;
            mode_ = Mode::Between;
            Push(kNone);
            break;
        }
        case Mode::Comment:
            i = Rules::CommentEnd(bytes, i);
            if (i < n) mode_ = Mode::Between;
            break;
        }
    }
    return false;
}

template <typename Visit>
bool PDFReferenceTokens::Finish(Visit&& visit) {
    if (mode_ == Mode::Regular) EndRegular(visit);
    const bool whole = mode_ != Mode::Literal;
    mode_ = Mode::Between;
    return whole;
}

}  // namespace quillark
