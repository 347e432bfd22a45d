/*
 * Passes text straight to the BinaryStream; WriteLine writes the text and then the delimiter as
 * two separate writes.
 */
#include "framework/files/TextOutputStream.h"

#include <utility>

namespace fw {

TextOutputStream::TextOutputStream(Ref<BinaryStream> stream) : stream_(std::move(stream)) {}

void TextOutputStream::Write(std::string_view text) { stream_->Write(text); }

void TextOutputStream::WriteLine(std::string_view text) {
    stream_->Write(text);
    stream_->Write(delimiter_);
}

bool TextOutputStream::Error() const { return stream_->Error(); }

bool TextOutputStream::Close() { return stream_->Close(); }

}  // namespace fw
