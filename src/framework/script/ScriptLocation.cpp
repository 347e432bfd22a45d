/*
 * Scans the source up to the offset, cut to the source length, counting line ends; the column
 * counts the characters after the last one.
 */
#include "framework/script/ScriptLocation.h"

#include "framework/text/Text.h"

namespace fw::script {

ScriptLocation ScriptLocation::Of(std::string_view source, std::uint32_t offset) {
    const std::size_t end = offset < source.size() ? offset : source.size();
    ScriptLocation where;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (source[i] == '\r') {
            // CRLF counts as one line end; a CR whose LF lies at or past the offset counts alone.
            if (i + 1 < end && source[i + 1] == '\n') ++i;
        } else if (source[i] != '\n') {
            continue;
        }
        ++where.line;
        lineStart = i + 1;
    }
    where.column = Len(source.substr(lineStart, end - lineStart)) + 1;
    return where;
}

}  // namespace fw::script
