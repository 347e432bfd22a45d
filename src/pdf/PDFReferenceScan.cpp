/*
 * NumberBefore runs the two-reading walk over `text`, whose last byte is taken as the text's end.
 */
#include "pdf/PDFReferenceScan.h"

namespace quillark {

int PDFReferenceScan::NumberBefore(std::string_view text, std::size_t at, bool startsText) {
    return NumberInBoth(text.data(), text.size(), at, startsText, /*endsText*/ true);
}

}  // namespace quillark
