// Line and column of a byte offset in a script, for error messages. Lines end with CR, LF or
// CRLF; columns count UTF-8 characters, both from 1.
#pragma once

#include <cstdint>
#include <string_view>

namespace fw::script {

class ScriptLocation {
public:
    static ScriptLocation Of(std::string_view source, std::uint32_t offset);

    int line = 1;
    int column = 1;
};

}  // namespace fw::script
