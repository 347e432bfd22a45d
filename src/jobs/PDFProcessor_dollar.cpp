// The $ codes of setting texts, and the hand-over of "=" texts to the expression evaluator.
#include "jobs/PDFProcessor.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "framework/runtime/Yield.h"
#include "framework/text/Date.h"
#include "pdf/PDFEditor.h"
#include "shared/AppServices.h"

namespace quillark {
namespace {

// The names after "$v"; none is the beginning of another.
constexpr std::string_view kBoxNames[] = {"mboxl", "mboxb", "mboxr", "mboxt", "cboxl", "cboxb", "cboxr",
                                          "cboxt", "bboxl", "bboxb", "bboxr", "bboxt", "tboxl", "tboxb",
                                          "tboxr", "tboxt", "aboxl", "aboxb", "aboxr", "aboxt"};

bool StartsWithName(std::string_view rest, std::string_view name) {
    return rest.size() >= name.size() && fw::Equals(rest.substr(0, name.size()), name);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// The index in kBoxNames of the box name that `rest` begins with, in any case; -1 when none. The
// names are a box letter, "box" and a side letter: read as such rather than compared one by one,
// as a box setting asks for four of them on every page.
int BoxNameAt(std::string_view rest) {
    if (rest.size() < 5) return -1;
    constexpr std::string_view kBoxLetters = "mcbta";
    constexpr std::string_view kSideLetters = "lbrt";
    const std::size_t box = kBoxLetters.find(LowerAscii(rest[0]));
    const std::size_t side = kSideLetters.find(LowerAscii(rest[4]));
    if (box == std::string_view::npos || side == std::string_view::npos) return -1;
    if (LowerAscii(rest[1]) != 'b' || LowerAscii(rest[2]) != 'o' || LowerAscii(rest[3]) != 'x') return -1;
    return static_cast<int>(4 * box + side);
}

fw::String TwoDigits(int n) { return fw::Format(n, "00"); }

}  // namespace

fw::String PDFProcessor::EvaluateString(std::string_view text) {
    if (text.empty()) return {};
    // Every date code of this text reads one moment, taken at the first of them (reading the
    // clock and the time zone for every page's box setting would cost more than the page).
    std::optional<fw::Date> moment;
    auto now = [&moment]() -> const fw::Date& {
        if (!moment) moment.emplace();
        return *moment;
    };
    fw::String out;
    // No reservation: most results (a box side, a number) fit the string itself.
    std::size_t i = 0;
    while (i < text.size()) {
        fw::Yield();
        if (text[i] != '$') {
            // Plain text up to the next code is taken as one run.
            const std::size_t dollar = std::min(text.find('$', i), text.size());
            out.append(text, i, dollar - i);
            i = dollar;
            continue;
        }
        if (i + 1 == text.size()) break;  // a "$" at the end is dropped
        const char code = text[i + 1];
        std::size_t next = i + 2;
        switch (code) {
        case '$': out += '$'; break;
        case 'i': out += fw::Str(Host().curDocCount); break;
        case 'n': out += fw::Str(Host().overallDocCount); break;
        case 'F': out += varopenname; break;
        case 'f':
            if (varopenname.size() >= 4 && fw::Equals(std::string_view(varopenname).substr(varopenname.size() - 4), ".pdf"))
                out += varopenname.substr(0, varopenname.size() - 4);
            else
                out += varopenname;
            break;
        case 'P': out += fw::Str(lmfo ? lmfo->GetPageCount() : 0); break;
        case 'A': out += now().LongDate(); break;
        case 'a': out += now().ShortDate(); break;
        case 'T': out += now().LongTime(); break;
        case 't': out += now().ShortTime(); break;
        case 'Y': out += fw::Format(now().Year(), "0000"); break;
        case 'M': out += TwoDigits(now().Month()); break;
        case 'D': out += TwoDigits(now().Day()); break;
        case 'H': out += TwoDigits(now().Hour()); break;
        case 'm': out += TwoDigits(now().Minute()); break;
        case 'S': out += TwoDigits(now().Second()); break;
        case 'd':
            out += "D:" + fw::Format(now().Year(), "0000") + TwoDigits(now().Month()) + TwoDigits(now().Day()) +
                   TwoDigits(now().Hour()) + TwoDigits(now().Minute()) + TwoDigits(now().Second());
            break;
        case 'h':
            LoadPendingBoxes();
            out += varboxes[3];
            break;
        case 'w':
            LoadPendingBoxes();
            out += varboxes[2];
            break;
        case 'v': {
            const std::string_view rest = text.substr(next);
            bool matched = false;
            if (const int b = BoxNameAt(rest); b >= 0) {
                LoadPendingBoxes();
                out += varboxes[static_cast<std::size_t>(b)];
                next += kBoxNames[static_cast<std::size_t>(b)].size();
                matched = true;
            }
            const struct {
                std::string_view name;
                const fw::String* value;
            } texts[] = {{"title", &vartitle},         {"author", &varauthor},     {"subject", &varsubject},
                         {"openname", &varopenname}, {"savename", &varsavename}};
            for (const auto& entry : texts) {
                if (matched) break;
                if (StartsWithName(rest, entry.name)) {
                    out += *entry.value;
                    next += entry.name.size();
                    matched = true;
                }
            }
            if (!matched && StartsWithName(rest, "page")) {
                out += fw::Str(static_cast<std::int64_t>(varpage) + 1);
                next += 4;
            }
            break;
        }
        default:
            next = i + 1;  // the "$" is dropped; the character after it is read as text
            break;
        }
        i = next;
    }

    // Only a text that begins with "=" after its blanks and tabs (what Trim removes) is an
    // expression; most are not, and need no trimmed copy.
    const std::size_t first = out.find_first_not_of(" \t");
    if (first == fw::String::npos || out[first] != '=') return out;
    const fw::String trimmed = fw::Trim(out);
    ee->noErrors = !App().prefs->GetBoolean("scripterrors");
    fw::String result = ee->EvalExpression(out);
    if (result.empty() && ee->stopSignal && !stopflag) {
        stopflag = true;
        LogJob("an error in the setting expression \"" + trimmed + "\" stopped the job.");
    }
    return result;
}

}  // namespace quillark
