// Writes a text file: text goes out as its bytes, with no change of encoding. WriteLine ends each
// line with the Delimiter, LF unless set otherwise. Errors are sticky, and Close reports them.
#pragma once

#include <string_view>

#include "framework/files/BinaryStream.h"
#include "framework/core/Ref.h"
#include "framework/text/Text.h"

namespace fw {

class TextOutputStream {
public:
    explicit TextOutputStream(Ref<BinaryStream> stream);  // not nil

    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    const String& Delimiter() const { return delimiter_; }
    void SetDelimiter(std::string_view delimiter) { delimiter_ = String(delimiter); }

    bool Error() const;
    // Flushes and closes; for a file made by CreateTextFile the new file replaces the old one only
    // here, and only when nothing failed. False when anything failed.
    bool Close();

private:
    Ref<BinaryStream> stream_;
    String delimiter_ = "\n";
};

}  // namespace fw
