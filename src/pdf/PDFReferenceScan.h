// Finds the indirect references ("12 0 R") in raw PDF bytes without lexing them: every "R" that
// ends a token is looked back from for a generation and a number, each of digits, set apart by
// white space and comments as the token rules set tokens apart (PDFTokenRules). Strings are not
// told apart, and a "%" may be a string's byte rather than a comment's start, so both readings
// count: text that reads like a reference either way counts as one. The answers are used where one
// too many costs nothing and one too few would (the numbers a document must not give its new
// objects).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillark {

class PDFReferenceScan {
public:
    // The highest object number a reference in `text` names, 0 when there is none. Numbers past the
    // format's limit name no object the program could write, and are not counted.
    static int Highest(std::string_view text) { return HighestInPiece(text, {true, true}, nullptr); }

    // Where a piece of a longer text lies: whether its first byte is the text's, and its last.
    struct Place {
        bool startsText;
        bool endsText;
    };
    // Highest, for one piece of a longer text read piece by piece. A reference whose "R" lies in
    // the piece but whose reading needs bytes before the piece (a number, blanks or a comment that
    // began there) or the byte after its end is not counted: its "R"'s index is added to
    // `undecided`, for NumberBefore over more of the text.
    static int HighestInPiece(std::string_view piece, Place place, std::vector<std::size_t>* undecided);

    // What the reference whose "R" is at `at` names: its number, 0 when it is none, kUndecided when
    // the bytes before `text` (none when `startsText`) may decide that.
    static constexpr int kUndecided = -1;
    static int NumberBefore(std::string_view text, std::size_t at, bool startsText = true);

    // Calls visit(number) for each reference in `text`, in order.
    template <typename Visit>
    static void ForEach(std::string_view text, Visit visit) {
        for (std::size_t at = text.find('R'); at != std::string_view::npos; at = text.find('R', at + 1)) {
            const int number = NumberBefore(text, at);
            if (number > 0) visit(number);
        }
    }
};

}  // namespace quillark
