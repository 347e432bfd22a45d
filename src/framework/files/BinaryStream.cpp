/*
 * Turns typed values into big-endian bytes and back, and hands every byte operation to Impl, which
 * owns the buffer, the file descriptor and the error state. Typed reads and writes use fixed-size
 * byte arrays on the stack with the helpers below. ReadPString and WritePString are built on the
 * byte and raw methods. Everything after the typed methods forwards to Impl unchanged.
 */
#include "framework/files/BinaryStream.h"

#include <bit>
#include <cstring>

#include "framework/files/BinaryStreamImpl.h"

namespace fw {

namespace {

// Builds the value from the most significant byte first: {0x01, 0x02} gives 0x0102 for a uint16_t.
template <class Unsigned>
Unsigned FromBigEndian(const unsigned char* bytes) {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) value = static_cast<Unsigned>((value << 8) | bytes[i]);
    return value;
}

template <class Unsigned>
void ToBigEndian(Unsigned value, unsigned char* bytes) {
    // Fills from the last byte backwards, taking the low eight bits each time, so 0x0102 becomes
    // {0x01, 0x02}.
    for (std::size_t i = sizeof(Unsigned); i-- > 0; value = static_cast<Unsigned>(value >> 8))
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
}

}  // namespace

BinaryStream::BinaryStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

BinaryStream::~BinaryStream() = default;

// The bytes are moved into a memory Impl opened read-only; a write to it sets the error flag.
Ref<BinaryStream> BinaryStream::FromBytes(String bytes) {
    return MakeRef<BinaryStream>(Impl::OverBytes(std::move(bytes), Impl::Access::ReadOnly));
}

Ref<BinaryStream> BinaryStream::InMemory() {
    return MakeRef<BinaryStream>(Impl::OverBytes(String(), Impl::Access::ReadWrite));
}

String BinaryStream::Read(std::int64_t count) {
    String bytes;
    if (count <= 0) return bytes;
    // Short reads (a byte at a time, mostly) stay within the string's own storage.
    if (count <= 15) {
        char small[15];
        return String(small, static_cast<std::size_t>(impl_->ReadInto(small, count)));
    }
    // Never reserve more than is left: a corrupt length must not allocate gigabytes.
    const std::int64_t left = impl_->Length() - impl_->Position();
    if (left <= 0) return bytes;
    bytes.resize(static_cast<std::size_t>(std::min(count, left)));
    // Shrinks to what ReadInto actually delivered, which can be less than asked after an error.
    bytes.resize(static_cast<std::size_t>(impl_->ReadInto(bytes.data(), static_cast<std::int64_t>(bytes.size()))));
    return bytes;
}

std::int64_t BinaryStream::ReadInto(char* dest, std::int64_t count) { return impl_->ReadInto(dest, count); }

std::int64_t BinaryStream::ReadAt(std::int64_t offset, char* dest, std::int64_t count) const {
    return impl_->ReadAt(offset, dest, count);
}

void BinaryStream::Write(std::string_view bytes) { impl_->Write(bytes.data(), bytes.size()); }

void BinaryStream::Reserve(std::int64_t length) { impl_->Reserve(length); }

namespace {

// Reads exactly N bytes, or reports that the end came first (the value then reads as 0).
template <std::size_t N>
bool ReadExactly(BinaryStream& stream, unsigned char (&bytes)[N]) {
    // Compares the count ReadInto returns with N, so a partial value is treated exactly like no
    // value.
    return stream.ReadInto(reinterpret_cast<char*>(bytes), N) == static_cast<std::int64_t>(N);
}

}  // namespace

std::uint8_t BinaryStream::ReadByte() {
    unsigned char bytes[1];
    return ReadExactly(*this, bytes) ? bytes[0] : 0;
}

std::int16_t BinaryStream::ReadShort() {
    unsigned char bytes[2];
    // The unsigned value is cast to signed, so the bytes FF FE read as -2.
    return ReadExactly(*this, bytes) ? static_cast<std::int16_t>(FromBigEndian<std::uint16_t>(bytes)) : 0;
}

std::int32_t BinaryStream::ReadLong() {
    unsigned char bytes[4];
    return ReadExactly(*this, bytes) ? static_cast<std::int32_t>(FromBigEndian<std::uint32_t>(bytes)) : 0;
}

float BinaryStream::ReadSingle() {
    unsigned char bytes[4];
    return ReadExactly(*this, bytes) ? std::bit_cast<float>(FromBigEndian<std::uint32_t>(bytes)) : 0.0f;
}

double BinaryStream::ReadDouble() {
    unsigned char bytes[8];
    return ReadExactly(*this, bytes) ? std::bit_cast<double>(FromBigEndian<std::uint64_t>(bytes)) : 0.0;
}

String BinaryStream::ReadPString() {
    unsigned char length[1];
    if (!ReadExactly(*this, length)) return String();
    // The length byte limits the request to 255; fewer bytes come back if the stream ends first.
    return Read(length[0]);
}

void BinaryStream::WriteByte(std::uint8_t v) {
    const char byte = static_cast<char>(v);
    impl_->Write(&byte, 1);
}

void BinaryStream::WriteShort(std::int16_t v) {
    unsigned char bytes[2];
    // Negative values go out as their two's-complement bits: -2 is written as FF FE.
    ToBigEndian(static_cast<std::uint16_t>(v), bytes);
    impl_->Write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void BinaryStream::WriteLong(std::int32_t v) {
    unsigned char bytes[4];
    ToBigEndian(static_cast<std::uint32_t>(v), bytes);
    impl_->Write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void BinaryStream::WriteSingle(float v) {
    unsigned char bytes[4];
    ToBigEndian(std::bit_cast<std::uint32_t>(v), bytes);
    impl_->Write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void BinaryStream::WriteDouble(double v) {
    unsigned char bytes[8];
    ToBigEndian(std::bit_cast<std::uint64_t>(v), bytes);
    impl_->Write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void BinaryStream::WritePString(std::string_view s) {
    // The length must fit its one byte; longer text is cut rather than written unreadable.
    if (s.size() > 255) s = s.substr(0, 255);
    // The count is written even when it is zero, so an empty string still takes one byte.
    WriteByte(static_cast<std::uint8_t>(s.size()));
    Write(s);
}

std::int64_t BinaryStream::Position() const { return impl_->Position(); }
void BinaryStream::SetPosition(std::int64_t pos) { impl_->SetPosition(pos); }
std::int64_t BinaryStream::Length() const { return impl_->Length(); }
std::optional<FolderItem::FileIdentity> BinaryStream::IdentityWhenOpened() const { return impl_->IdentityWhenOpened(); }
bool BinaryStream::EOF() const { return impl_->EOF(); }
bool BinaryStream::Error() const { return impl_->Error(); }

int BinaryStream::ErrorCode() const { return impl_->ErrorCode(); }
// Impl flushes here, returns the window and commits or discards a replacement file; later calls
// return the first result.
bool BinaryStream::Close() { return impl_->Close(); }

void BinaryStream::SetBeforeCommit(BeforeCommit beforeCommit) { impl_->SetBeforeCommit(std::move(beforeCommit)); }
// Impl marks the stream failed before closing, so nothing more is flushed and a replacement file
// is thrown away.
void BinaryStream::Discard() { impl_->Discard(); }
const String& BinaryStream::Bytes() const { return impl_->Bytes(); }

}  // namespace fw
