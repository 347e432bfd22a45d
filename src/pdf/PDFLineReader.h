// Reads lines of a PDF file from a byte offset through a buffer, with the line ends the engine's
// header, cross-reference and trailer reading expect: CR, LF and CR LF each end one line, the end
// is not part of the line, and LF followed by CR is two line ends.
#pragma once

#include <cstdint>
#include <string_view>
#include <memory>
#include <vector>

#include "framework/text/Text.h"

namespace quillark {

class PDFSource;

class PDFLineReader {
public:
    PDFLineReader(PDFSource& source, std::int64_t offset);
    ~PDFLineReader();
    PDFLineReader(const PDFLineReader&) = delete;
    PDFLineReader& operator=(const PDFLineReader&) = delete;

    // The next line without its end and without leading PDF white space, at most `kMaxLine` bytes
    // of it kept (the rest of a longer line is skipped). False at the end of the file.
    bool ReadTrimmedLine(fw::String& line);
    // A cross-reference entry in its standard form ("0000012345 00000 n", an optional blank, a
    // line end) read in one step: 1 for an in-use entry with its offset and generation, 0 for a
    // free one, -1 (nothing read) when the next line has another form and must be read as a line.
    int ReadStandardEntry(std::int64_t& offset, int& generation);
    std::int64_t Position() const { return position_; }
    // Where the last line read begins, after its leading white space.
    std::int64_t LineStart() const { return lineStart_; }
    void Seek(std::int64_t position) { position_ = position; }

    static constexpr std::size_t kMaxLine = 4096;

private:
    int PeekByte();  // -1 at the end of the file
    bool Fill();

    PDFSource& source_;
    std::int64_t position_;
    std::int64_t lineStart_ = 0;
    std::unique_ptr<char[]> buffer_;  // uninitialised: zeroing it dominated small documents
    const char* data_ = nullptr;       // the buffer, or the source's bytes when it holds them whole
    std::int64_t bufferStart_ = 0;
    std::int64_t bufferLength_ = 0;
};

}  // namespace quillark
