// Finds the brackets of dictionaries and arrays ("<<", ">>", "[", "]") in PDF text, passing over
// what holds text rather than structure, so that a bracket inside it counts for nothing:
//   literal string, hex string, comment: where PDFTokenRules ends them
// The text may come whole or in pieces (a long token read window by window): the state between
// pieces is kept here. A lone ">" or ")" is no bracket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/PDFTokenRules.h"

namespace quillark {

class PDFContainerScan {
public:
    enum class Bracket : std::uint8_t { OpenDictionary, CloseDictionary, OpenArray, CloseArray, None };
    // The container whose end is looked for: only its own kind of bracket nests in it.
    enum class Container : std::uint8_t { Dictionary, Array };
    // Whether the bytes handed in are the last of the text.
    enum class Piece : bool { More, Last };

    struct Found {
        Bracket bracket;
        // The bracket's first byte; with None, where the search goes on: the end of the bytes, or
        // (Piece::More) a "<" or ">" at their end whose pair may begin the next piece.
        std::size_t at;
    };

    // Starts between tokens, outside any string or comment.
    PDFContainerScan() = default;
    explicit PDFContainerScan(Container container) : container_(container) {}

    // The next bracket from `from` on, past strings and comments.
    Found Next(std::string_view bytes, std::size_t from, Piece piece = Piece::Last);

    // For a container whose opener ends before `from`: just past its closer when the bytes hold
    // it (closed), else where the search goes on in the next piece (as Found::at).
    struct End {
        bool closed;
        std::size_t at;
    };
    End ContainerEnd(std::string_view bytes, std::size_t from, Piece piece = Piece::Last);

    // The next bracket of a whole text, from `from` on, where no string or comment is open.
    static Found NextInText(std::string_view text, std::size_t from) { return PDFContainerScan().Next(text, from); }
    // Index just past the closer of the dictionary or array whose opener begins at `at` in a
    // whole text; the text's size when it does not close.
    static std::size_t EndInText(std::string_view text, std::size_t at);

private:
    enum class Mode : std::uint8_t { Plain, Literal, Hex, Comment };

    // Next, compiled into ContainerEnd too: it runs for every dictionary and array of a document.
    Found Find(std::string_view bytes, std::size_t from, Piece piece);

    // Each returns the index after the text it passed over, with the mode Plain when it closed.
    std::size_t PassLiteral(std::string_view bytes, std::size_t i);
    std::size_t PassHex(std::string_view bytes, std::size_t i);
    std::size_t PassComment(std::string_view bytes, std::size_t i);

    Container container_ = Container::Dictionary;
    Mode mode_ = Mode::Plain;
    PDFTokenRules::Literal literal_;  // a literal string's state where the last piece ended
    std::uint64_t depth_ = 0;        // the container's open inner containers of its own kind
};

}  // namespace quillark
