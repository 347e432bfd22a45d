/*
 * Replaces the $ codes of a setting text with their values. Expand walks the text once: it copies
 * plain runs whole and replaces each "$" and the character after it (and, for "$v", a following
 * name) with a field of DollarValues or a reading of the hooks' clock. On request it records one
 * CodeSpan per code, and InText uses those spans to map an offset in the result back into the
 * typed text. HasDateCode and IsExpression are quick checks on a text and on a result.
 */
#include "jobs/DollarCodes.h"

#include <algorithm>

namespace quillark {
namespace {

// The names after "$v"; none is the beginning of another.
constexpr std::string_view kBoxNames[] = {"mboxl", "mboxb", "mboxr", "mboxt", "cboxl", "cboxb", "cboxr",
                                          "cboxt", "bboxl", "bboxb", "bboxr", "bboxt", "tboxl", "tboxb",
                                          "tboxr", "tboxt", "aboxl", "aboxb", "aboxr", "aboxt"};

// The characters that read the clock after a "$". They must match the date cases of Expand's
// switch.
constexpr std::string_view kDateCodes = "AaTtYMDHmSd";

// The size test comes first, so substr never takes fewer characters than the name has.
bool StartsWithName(std::string_view rest, std::string_view name) {
    return rest.size() >= name.size() && fw::Equals(rest.substr(0, name.size()), name);
}

// ASCII only: every other byte is left as it is, so it can never match a box letter.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// The index in kBoxNames of the box name that `rest` begins with, in any case; -1 when none. The
// names are a box letter, "box" and a side letter: read as such rather than compared one by one,
// as a box setting asks for four of them on every page.
int BoxNameAt(std::string_view rest) {
    // Every box name is five characters long.
    if (rest.size() < 5) return -1;
    int box = -1, side = -1;
    switch (LowerAscii(rest[0])) {
        case 'm': box = 0; break;
        case 'c': box = 1; break;
        case 'b': box = 2; break;
        case 't': box = 3; break;
        case 'a': box = 4; break;
        default: return -1;
    }
    // For example, "CBoxR" gives box 1 and side 2, so the index is 4*1+2 = 6, which is "cboxr" in
    // kBoxNames.
    switch (LowerAscii(rest[4])) {
        case 'l': side = 0; break;
        case 'b': side = 1; break;
        case 'r': side = 2; break;
        case 't': side = 3; break;
        default: return -1;
    }
    if (LowerAscii(rest[1]) != 'b' || LowerAscii(rest[2]) != 'o' || LowerAscii(rest[3]) != 'x') return -1;
    // Boxes and sides are numbered in kBoxNames' order, so this index also picks the side in
    // DollarValues::boxes.
    return 4 * box + side;
}

// Zero-pads by the "00" pattern: 7 gives "07".
fw::String TwoDigits(int n) { return fw::Format(n, "00"); }

}  // namespace

// The search resumes two past each "$", so "$$d" holds no date code: "$$" is a literal dollar, and
// the "d" after it is plain text, as in Expand.
bool DollarCodes::HasDateCode(std::string_view text) {
    for (std::size_t i = text.find('$'); i != std::string_view::npos && i + 1 < text.size();
         i = text.find('$', i + 2)) {
        if (kDateCodes.find(text[i + 1]) != std::string_view::npos) return true;
    }
    return false;
}

// The first character other than a blank or a tab decides. An empty or all-blank text is not an
// expression, and a leading line end counts as that first character.
bool DollarCodes::IsExpression(std::string_view expanded) {
    for (const char c : expanded)
        if (c != ' ' && c != '\t') return c == '=';
    return false;
}

// Spans are in result order. For example, for the text "ab$Pcd" whose $P gave "12", the span is
// {2,4,2,4}. Result offset 3 lies inside the span and maps to 2. Offset 5 lies past it and maps to
// 4+(5-4) = 5.
DollarCodes::TextPlace DollarCodes::InText(const std::vector<CodeSpan>& spans, std::size_t offset) {
    std::size_t textEnd = 0, resultEnd = 0;  // of the span before
    for (const CodeSpan& span : spans) {
        if (offset < span.resultBegin) break;
        if (offset < span.resultEnd) return {span.textBegin, &span};
        textEnd = span.textEnd;
        resultEnd = span.resultEnd;
    }
    // This also maps the result's end offset onto the text's end.
    return {textEnd + (offset - resultEnd), nullptr};
}

fw::String DollarCodes::Expand(std::string_view text, const DollarValues& values, Hooks& hooks,
                               std::vector<CodeSpan>* spans) {
    fw::String out;
    // No reservation: most results (a box side, a number) fit the string itself.
    std::size_t i = 0;
    while (i < text.size()) {
        hooks.Step();
        if (text[i] != '$') {
            // Plain text up to the next code is taken as one run.
            const std::size_t dollar = std::min(text.find('$', i), text.size());
            out.append(text, i, dollar - i);
            i = dollar;
            continue;
        }
        if (i + 1 == text.size()) {
            // A "$" at the end is dropped.
            if (spans) spans->push_back({i, i + 1, out.size(), out.size()});
            break;
        }
        const std::size_t resultBegin = out.size();
        const char code = text[i + 1];
        // By default a code takes two characters; "$v" codes move this past the name they match.
        std::size_t next = i + 2;
        const fw::String& openName = values.openName;
        switch (code) {
        case '$': out += '$'; break;
        case 'i': out += fw::Str(values.documentIndex); break;
        case 'n': out += fw::Str(values.documentCount); break;
        case 'F': out += openName; break;
        // Only a trailing ".pdf" is cut: "Report.pdf" gives "Report".
        case 'f':
            if (openName.size() >= 4 && fw::Equals(std::string_view(openName).substr(openName.size() - 4), ".pdf"))
                out.append(openName, 0, openName.size() - 4);
            else
                out += openName;
            break;
        case 'P': out += fw::Str(values.pageCount); break;
        case 'A': out += hooks.Now().LongDate(); break;
        case 'a': out += hooks.Now().ShortDate(); break;
        case 'T': out += hooks.Now().LongTime(); break;
        case 't': out += hooks.Now().ShortTime(); break;
        case 'Y': out += fw::Format(hooks.Now().Year(), "0000"); break;
        case 'M': out += TwoDigits(hooks.Now().Month()); break;
        case 'D': out += TwoDigits(hooks.Now().Day()); break;
        case 'H': out += TwoDigits(hooks.Now().Hour()); break;
        case 'm': out += TwoDigits(hooks.Now().Minute()); break;
        case 'S': out += TwoDigits(hooks.Now().Second()); break;
        case 'd': {
            const fw::Date& now = hooks.Now();
            // "D:" followed by fourteen digits: the year in four, then month, day, hour, minute
            // and second in two each.
            out += "D:" + fw::Format(now.Year(), "0000") + TwoDigits(now.Month()) + TwoDigits(now.Day()) +
                   TwoDigits(now.Hour()) + TwoDigits(now.Minute()) + TwoDigits(now.Second());
            break;
        }
        case 'h':
        case 'w': {
            hooks.BeforeBoxes();
            // Index 2 is the first box's right side and index 3 its top, so box 0 is the one
            // reported as unreadable.
            const fw::String& side = values.boxes[code == 'w' ? 2 : 3];
            if (side.empty() && !values.boxes[kBoxProblems].empty()) hooks.UnreadableBox(0);
            out += side;
            break;
        }
        // Box names are tried first, then the texts, then "page". When none matches, next stays at
        // i+2, so "$v" gives nothing and what follows it is copied as text.
        case 'v': {
            const std::string_view rest = text.substr(next);
            bool matched = false;
            if (const int b = BoxNameAt(rest); b >= 0) {
                hooks.BeforeBoxes();
                const fw::String& side = values.boxes[static_cast<std::size_t>(b)];
                if (side.empty() && !values.boxes[kBoxProblems].empty())
                    hooks.UnreadableBox(static_cast<std::size_t>(b) / 4);
                out += side;
                next += kBoxNames[static_cast<std::size_t>(b)].size();
                break;
            }
            const struct {
                std::string_view name;
                const fw::String* value;
                bool documentText;
            } texts[] = {{"title", &values.title, true},
                         {"author", &values.author, true},
                         {"subject", &values.subject, true},
                         {"openname", &values.openName, false},
                         {"savename", &values.saveName, false}};
            for (const auto& entry : texts) {
                if (StartsWithName(rest, entry.name)) {
                    // When the text is withheld, nothing is added, yet the name is still consumed
                    // below.
                    if (entry.documentText && values.textWithheld) hooks.Withheld();
                    else out += *entry.value;
                    next += entry.name.size();
                    matched = true;
                    break;
                }
            }
            if (!matched && StartsWithName(rest, "page")) {
                // Page is 0-based, so page 0 shows "1". The widening keeps the +1 from overflowing
                // an int.
                out += fw::Str(static_cast<std::int64_t>(values.page) + 1);
                next += 4;
            }
            break;
        }
        default:
            // An unknown code keeps only the character after the "$": "$x" gives "x". Its span
            // covers the "$" alone, with an empty result.
            next = i + 1;  // the "$" is dropped; the character after it is read as text
            break;
        }
        if (spans) spans->push_back({i, next, resultBegin, out.size()});
        i = next;
    }
    return out;
}

}  // namespace quillark
