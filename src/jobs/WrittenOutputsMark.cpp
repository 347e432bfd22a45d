// Marks as text: written with to_chars, read with from_chars, never through the locale.
#include "jobs/WrittenOutputsMark.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "framework/files/ExtendedAttribute.h"

namespace quillark {

namespace {

// FNV-1a: no secret is kept, only two paths told apart.
std::string Digest(std::string_view text) {
    // FNV-1a over the bytes: each byte is XORed in before the multiply, and the cast to unsigned
    // char makes bytes above 0x7f hash the same whatever the signedness of char.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digest(16, '0');
    // Writes the 64-bit hash as 16 lowercase hex digits, the lowest nibble last and zero-padded,
    // so a hash of 0xab gives "00000000000000ab", the fixed width the mark's fields expect.
    for (int i = 15; i >= 0; --i, hash >>= 4) digest[static_cast<std::size_t>(i)] = kHex[hash & 15];
    return digest;
}

template <class Number>
bool TakeNumber(std::string_view& text, Number& value) {
    // The field runs to the next space, or to the end of the text when there is none.
    const auto end = text.find(' ');
    const std::string_view field = text.substr(0, end);
    const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must parse: "12x" fails because stop falls short, and a value too large for
    // Number gives an error.
    if (field.empty() || error != std::errc() || stop != field.data() + field.size()) return false;
    // Drops the field and its single separating space, or everything when it was the last field.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return true;
}

bool TakeWord(std::string_view& text, std::string_view word) {
    // The word must be a whole field: with word "1", text "12 o" fails because '2' follows where a
    // space or the end must be.
    if (text.substr(0, word.size()) != word) return false;
    text.remove_prefix(word.size());
    if (text.empty()) return true;
    if (text.front() != ' ') return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::string WrittenOutputsMark::WorkflowDigest(const std::string& workflowPath) {
    std::error_code error;
    // The system's resolution means two spellings of the same workflow path give one digest; when
    // it fails, the path as given is hashed.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(workflowPath, error);
    return Digest(error ? workflowPath : resolved.string());
}

std::string WrittenOutputsMark::Text(WrittenOutputs::Kind kind, const std::string& workflowDigest,
                                     const fw::FolderItem::FileIdentity& identity, const std::string& posixPath) {
    const bool output = kind == WrittenOutputs::Kind::Output;
    std::string text = output ? "1 o " : "1 i ";
    text += workflowDigest + ' ' + std::to_string(identity.inode) + ' ' + std::to_string(identity.length) + ' ' +
            std::to_string(identity.writtenNanoseconds);
    // Only an input carries the digest of its path, so a mark on an input moved again no longer
    // reads.
    if (!output) text += ' ' + Digest(posixPath);
    return text;
}

std::optional<WrittenOutputs::Kind> WrittenOutputsMark::Read(const std::string& posixPath,
                                                             const fw::FolderItem::FileIdentity& identity,
                                                             const std::string& workflowDigest) {
    const std::optional<std::string> mark = fw::ExtendedAttribute::Get(posixPath, kAttribute);
    if (!mark) return std::nullopt;
    std::string_view text = *mark;
    if (!TakeWord(text, "1")) return std::nullopt;
    WrittenOutputs::Kind kind;
    if (TakeWord(text, "o")) kind = WrittenOutputs::Kind::Output;
    else if (TakeWord(text, "i")) kind = WrittenOutputs::Kind::DisposedInput;
    else return std::nullopt;
    std::uint64_t inode = 0;
    std::int64_t length = 0, nanoseconds = 0;
    // The fields are taken in order, and a mark whose workflow digest differs gives nothing.
    if (!TakeWord(text, workflowDigest) || !TakeNumber(text, inode) || !TakeNumber(text, length) ||
        !TakeNumber(text, nanoseconds))
        return std::nullopt;
    if (inode != identity.inode || length != identity.length || nanoseconds != identity.writtenNanoseconds)
        return std::nullopt;
    // An input put elsewhere since is the user's again.
    if (kind == WrittenOutputs::Kind::DisposedInput ? text != Digest(posixPath) : !text.empty()) return std::nullopt;
    return kind;
}

}  // namespace quillark
