// Reads back what the writer writes anew before the file it goes into counts: an object it
// changed or created, and the trailer, must each be one whole value that ends where it should.
//   object:  white space, N G "obj", one value, ["stream" EOL data "endstream"], "endobj", then
//            only white space and comments that end in a line end (the next object follows)
//   trailer: "trailer", one dictionary, "startxref", the table's offset, "%%EOF", white space
//   value:   "<<" (name value)* ">>" | "[" value* "]" | N G "R" | number | name | string |
//            hex string | true | false | null
// Strings, hex strings, names and numbers are the lexer's tokens; dictionaries and arrays are
// read token by token, so a ">>" or "]" inside a string does not end them. Comments count as
// white space between tokens.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/text/Text.h"

namespace quillark {

class PDFReadBack {
public:
    // "" when `text` is object `number` of generation `generation`, whole; else why not, as a
    // phrase for the log ("object 5 does not read back whole: ...").
    static fw::String ObjectProblem(std::string_view text, int number, int generation);
    // "" when `text` is a whole trailer whose startxref names `tableOffset`; else why not.
    static fw::String TrailerProblem(std::string_view text, std::int64_t tableOffset);
    // Whether `text` is one whole value, white space and comments around it, and nothing else:
    // one that can be written into a dictionary without changing how the rest reads.
    static bool IsWholeValue(std::string_view text);
};

}  // namespace quillark
