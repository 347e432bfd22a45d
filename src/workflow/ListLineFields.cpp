/*
 * Join writes fields in the plain form when PlainHolds accepts them and the result would not parse
 * as quoted; otherwise it writes the quoted form. Split tries the quoted form first and falls back
 * to cutting the plain form. Quoted is the one parser of the quoted form that both use, so writing
 * and reading agree on which lines count as quoted.
 */
#include "workflow/ListLineFields.h"

#include "shared/CommonLib.h"

namespace quillark {

namespace {

// An empty field would disappear into a doubled or trailing blank, and a blank inside an earlier
// field would shift every later field, so either one rules out the plain form.
bool PlainHolds(const std::vector<fw::String>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const fw::String& field = fields[i];
        if (field.empty()) return false;
        const bool last = i + 1 == fields.size();
        if (!last && field.find(' ') != fw::String::npos) return false;
        // A last field with blanks at its ends reads back, but a reader of the file cannot see them.
        if (last && (field.front() == ' ' || field.back() == ' ')) return false;
    }
    return true;
}

}  // namespace

fw::String ListLineFields::Join(const std::vector<fw::String>& fields) {
    if (PlainHolds(fields)) {
        fw::String line;
        for (std::size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? " " : "") + fields[i];
        // Fields that each look quoted would be read as the quoted form.
        std::vector<fw::String> unused;
        // With fields "a" and "b" each written with their quotes, the plain line would read back
        // as a and b without quotes, so such fields take the quoted form.
        if (!Quoted(line, fields.size(), unused)) return line;
    }
    fw::String line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ' ';
        line += '"';
        for (const char c : fields[i]) {
            // A quote inside a field is written twice, and Quoted turns each doubled quote back
            // into one.
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::vector<fw::String> ListLineFields::Split(std::string_view value, std::size_t count) {
    std::vector<fw::String> fields;
    if (Quoted(value, count, fields)) return fields;
    // A failed Quoted may have pushed some fields already.
    fields.clear();
    fw::String rest(value);
    // Each DelimParse cuts one field off the front of rest. With count 5, "1 0 5 700 My title"
    // gives "1", "0", "5", "700" and "My title".
    for (std::size_t i = 0; i + 1 < count; ++i) fields.push_back(CommonLib::DelimParse(rest, " ", true, true));
    fields.push_back(rest);
    return fields;
}

// Reads exactly count quoted fields into fields and answers whether the whole value had that
// shape. Example: "a""b" "c" with count 2 gives a"b and c.
bool ListLineFields::Quoted(std::string_view value, std::size_t count, std::vector<fw::String>& fields) {
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < value.size() && value[at] == ' ') ++at;
    };
    while (fields.size() < count) {
        if (!fields.empty()) {
            // Fields must be separated by at least one blank.
            if (at >= value.size() || value[at] != ' ') return false;
            skipBlanks();
        }
        if (at >= value.size() || value[at] != '"') return false;
        ++at;
        fw::String field;
        for (;;) {
            if (at >= value.size()) return false;
            if (value[at] == '"') {
                if (at + 1 < value.size() && value[at + 1] == '"') {
                    field += '"';
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            field += value[at++];
        }
        fields.push_back(std::move(field));
    }
    skipBlanks();
    // Trailing blanks are allowed, but any other leftover text means the value is not in the
    // quoted form.
    return at == value.size();
}

}  // namespace quillark
