// The $ codes of setting texts ("$f", "$P", "$vmboxl", "$d", ...), replaced by what they stand
// for. The job expands them on its own thread; the page pass also on worker threads, for pages
// it prepares ahead, through hooks that refuse what a worker cannot do.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "framework/text/Date.h"
#include "framework/text/Text.h"

namespace quillark {

// What the codes read, taken when the expansion begins (a copy another thread may read while the
// job's own change). The references must outlive the expansion.
struct DollarValues {
    int documentIndex = 0;  // $i
    int documentCount = 0;  // $n
    int pageCount = 0;      // $P
    const fw::String& openName;
    const fw::String& saveName;
    const fw::String& title;
    const fw::String& author;
    const fw::String& subject;
    // $vmboxl ... $vaboxt, $w, $h: four sides a box; a box that could not be read has empty
    // sides and a line in boxes[kBoxProblems] that says why (PageSteps::ReadBoxes).
    const std::array<fw::String, 21>& boxes;
    int page = 0;                              // $vpage, 0-based
    // The document is encrypted: its title, author and subject are ciphertext, which the codes
    // do not show (they give "", and the hooks hear of it).
    bool textWithheld = false;
};

class DollarCodes {
public:
    class Hooks {
    public:
        // The moment the date codes show: one per expansion, taken when the first asks.
        virtual const fw::Date& Now() = 0;
        // Before a box code reads the boxes.
        virtual void BeforeBoxes() = 0;
        // Between the text's parts (the job's thread lets other threads run).
        virtual void Step() = 0;
        // A title, author or subject code met a document whose text is withheld; the job logs
        // kWithheldText.
        virtual void Withheld() = 0;
        // A box code met an empty side of a box (index in the five) while boxes[kBoxProblems]
        // names boxes that could not be read: if this is one, the code gives nothing and the job
        // fails.
        virtual void UnreadableBox(std::size_t box) = 0;

    protected:
        ~Hooks() = default;
    };

    // Where DollarValues::boxes says why boxes could not be read (PageSteps::kBoxProblems).
    static constexpr std::size_t kBoxProblems = 20;

    static constexpr std::string_view kWithheldText =
        "file encrypted; $vtitle, $vauthor and $vsubject can't be read and give empty text";

    // Where one code stood in the text, and the part of the result it gave.
    struct CodeSpan {
        std::size_t textBegin, textEnd;
        std::size_t resultBegin, resultEnd;
    };

    // With `spans`, it also receives each code's span, in order.
    static fw::String Expand(std::string_view text, const DollarValues& values, Hooks& hooks,
                             std::vector<CodeSpan>* spans = nullptr);
    // Where the byte at `offset` in a result came from in its text, by the spans Expand gave: a
    // byte that a code gave is at its code's "$"; the result's end is the text's.
    struct TextPlace {
        std::size_t offset;
        const CodeSpan* code;  // the code that gave the byte; nullptr for the text's own
    };
    static TextPlace InText(const std::vector<CodeSpan>& spans, std::size_t offset);
    // Whether the text has a date or time code (they read the clock).
    static bool HasDateCode(std::string_view text);
    // Whether an expanded text is an expression: "=" first, past blanks and tabs.
    static bool IsExpression(std::string_view expanded);
};

}  // namespace quillark
