// Finds the indirect references ("12 0 R") in raw PDF bytes without lexing them: every "R" that
// ends a token is looked back from for a generation and a number, each of digits and set apart by
// white space. Strings and comments are not told apart, so text that reads like a reference counts
// as one: the answers are used where one too many costs nothing and one too few would (the numbers
// a document must not give its new objects).
#pragma once

#include <cstddef>
#include <string_view>

namespace quillark {

class PDFReferenceScan {
public:
    // The highest object number a reference in `text` names, 0 when there is none. Numbers past the
    // format's limit name no object the program could write, and are not counted.
    static int Highest(std::string_view text);
    // Calls visit(number) for each reference in `text`, in order.
    template <typename Visit>
    static void ForEach(std::string_view text, Visit visit) {
        for (std::size_t at = text.find('R'); at != std::string_view::npos; at = text.find('R', at + 1)) {
            const int number = NumberBefore(text, at);
            if (number > 0) visit(number);
        }
    }

private:
    // The number of the reference whose "R" is at `at`, 0 when it is none.
    static int NumberBefore(std::string_view text, std::size_t at);
};

}  // namespace quillark
