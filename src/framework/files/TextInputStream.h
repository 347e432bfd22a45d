// Reads a text file a line at a time. Text is taken as its bytes, with no change of encoding; a
// line ends at CR, LF or CR LF, and the line end is not part of the line.
#pragma once

#include <cstddef>

#include "framework/files/BinaryStream.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class TextInputStream {
public:
    explicit TextInputStream(Ref<BinaryStream> stream);

    // The next line without its end; "" at the end of the file.
    String ReadLine();
    // Everything not read yet.
    String ReadAll();
    bool EOF();
    void Close();

private:
    bool FillIfEmpty();

    Ref<BinaryStream> stream_;
    String pending_;          // read from the file, not yet handed out
    std::size_t next_ = 0;    // the first byte of pending_ not handed out
};

}  // namespace fw
