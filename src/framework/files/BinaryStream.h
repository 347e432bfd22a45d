// A buffered byte stream over a file or a block of memory, big-endian for its typed reads and
// writes. Reads past the end give 0 or "" and leave EOF true. Errors are sticky: once a read or
// write fails, Error() stays true and later writes do nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Ref.h"
#include "framework/files/ExtendedAttribute.h"
#include "framework/files/FolderItem.h"
#include "framework/text/Text.h"

// The streams' EOF method would be swallowed by the C library's EOF macro, so the macro goes
// (<cstdio> is included above so that no later include brings it back). Code that needs its value
// uses std::char_traits<char>::eof().
#undef EOF

namespace fw {

class BinaryStream {
public:
    // A read-only stream over bytes held in memory (documents opened from memory, tests).
    static Ref<BinaryStream> FromBytes(String bytes);
    // A writable stream that collects its bytes in memory; Bytes() hands them out.
    static Ref<BinaryStream> InMemory();

    virtual ~BinaryStream();

    // Up to `count` raw bytes; fewer at the end, "" at the end.
    String Read(std::int64_t count);
    // Fills `dest` with up to `count` bytes and returns how many were read (no allocation).
    std::int64_t ReadInto(char* dest, std::int64_t count);
    // Up to `count` bytes from `offset` as stored (in the file, or in memory), without moving the
    // position or touching the buffer: safe from several threads at once while nothing writes
    // to the stream. Bytes written and not yet flushed are not seen. 0 after Close.
    std::int64_t ReadAt(std::int64_t offset, char* dest, std::int64_t count) const;
    void Write(std::string_view bytes);
    // Makes room on disk at once for the file to grow to `length` bytes, so that writing up to
    // there costs the file system less; the length is not changed, and room left over is given
    // back on Close. A hint: nothing happens where the system cannot (or the stream is in memory).
    void Reserve(std::int64_t length);

    std::uint8_t ReadByte();
    std::int16_t ReadShort();
    std::int32_t ReadLong();
    float ReadSingle();
    double ReadDouble();
    String ReadPString();               // a length byte, then the bytes

    void WriteByte(std::uint8_t v);
    void WriteShort(std::int16_t v);
    void WriteLong(std::int32_t v);
    void WriteSingle(float v);
    void WriteDouble(double v);
    void WritePString(std::string_view s);  // at most 255 bytes are written

    std::int64_t Position() const;
    void SetPosition(std::int64_t pos);
    std::int64_t Length() const;
    // Which file a stream opened on an existing file reads or writes, as it was when opened
    // (whatever its path names since, and before any read): a change made while it is read shows
    // as another identity. Nothing for a stream in memory or a new file.
    std::optional<FolderItem::FileIdentity> IdentityWhenOpened() const;
    bool EOF() const;                   // Position() >= Length()
    bool Error() const;
    // The system's error number of the failure that set Error(); 0 when none, or when the failure
    // was not the system's (a write to a closed stream, memory).
    int ErrorCode() const;
    // Flushes and closes. For a file made by CreateBinaryFile the new file replaces the old one
    // only here, and only when no error occurred; returns false (and keeps the old file) otherwise.
    bool Close();
    // Closes without keeping what was written: a file made by CreateBinaryFile replaces nothing.
    void Discard();
    // For a file made by CreateBinaryFile: called by Close with the new file's identity (which
    // stays through its putting in place) when it is complete, just before it appears under its
    // name (synced first where it replaces a file), so that the caller can note it before anyone
    // may see it, and with a way to set extended attributes on it, which it then has as it
    // appears. Whether it did appear is Close's result. Nothing is called for other streams, or
    // when the file is not kept.
    using SetAttribute = FolderItem::SetAttribute;
    using BeforeCommit = FolderItem::BeforeInPlace;
    void SetBeforeCommit(BeforeCommit beforeCommit);
    const String& Bytes() const;        // the bytes of an in-memory stream

    class Impl;
    explicit BinaryStream(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace fw
