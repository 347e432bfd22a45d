#include "pdf/PDFXRefReader.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/files/StreamWindowCache.h"
#include "framework/runtime/WorkerPool.h"

#include "pdf/PDFContainerScan.h"
#include "pdf/PDFDictEntries.h"
#include "pdf/PDFLexer.h"
#include "pdf/PDFObjectHeader.h"
#include "pdf/PDFLineReader.h"
#include "pdf/PDFReadBack.h"
#include "pdf/PDFSource.h"
#include "pdf/PDFValueReader.h"
#include "pdf/PDFWorkerScope.h"

namespace quillark {

namespace {

// The n-th field (1-based) of a line split at single blanks; two blanks in a row make an empty field.
std::string_view Field(std::string_view line, int n) {
    std::size_t start = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t blank = line.find(' ', start);
        if (blank == std::string_view::npos) return {};
        start = blank + 1;
    }
    const std::size_t blank = line.find(' ', start);
    return line.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
}

// The trailer dictionary's entries other than those the writer writes itself, each as
// "/Key value\r", as the document has them: a reader may rely on a key of its own. Of a key given
// more than once, the last entry counts, in the place of the first. A value that does not read
// as one whole value is left out, as it would cut the trailer it is written into.
fw::String OtherTrailerEntries(std::string_view trailer) {
    static constexpr std::string_view kWritten[] = {"/Size", "/Root", "/Info", "/ID", "/Encrypt", "/Prev", "/XRefStm"};
    // The trailer as found: its dictionary from its "<<" on.
    if (trailer.substr(0, 2) != "<<") return {};
    std::size_t i = 0;
    // Each name's place among the entries kept, by the name decoded: a trailer of a hundred
    // thousand entries is one walk, not one comparison of each name with every other.
    struct Kept {
        std::string_view name, value;  // an empty name: the last entry of the name is left out
    };
    std::vector<Kept> kept;
    std::unordered_map<std::string, std::size_t> places;
    for (i += 2;;) {
        const PDFLexer::Span key = PDFLexer::Scan(trailer, i);
        if (key.kind == PDFLexer::Kind::Comment) {
            i = key.next;
            continue;
        }
        // The closing ">>", or text that is no entry: the walk ends.
        if (key.kind != PDFLexer::Kind::Regular || trailer[key.start] != '/') break;
        const std::string_view name = key.Raw(trailer);
        const std::size_t end = PDFDictEntries::ValueEnd(trailer, key.end);
        const std::string_view value = trailer.substr(key.end, end - key.end);
        const auto same = [name](std::string_view other) { return PDFDictEntries::SameName(name, other); };
        if (std::none_of(std::begin(kWritten), std::end(kWritten), same)) {
            const Kept entry = PDFReadBack::IsWholeValue(value) ? Kept{name, value} : Kept{};
            const auto [place, first] = places.emplace(
                name.find('#') == std::string_view::npos ? std::string(name) : PDFDictEntries::NameDecoded(name),
                kept.size());
            if (first) kept.push_back(entry);
            else kept[place->second] = entry;
        }
        if (end <= key.end) break;
        i = end;
    }
    fw::String text;
    for (const Kept& entry : kept)
        if (!entry.name.empty()) text.append(entry.name).append(" ").append(PDFLexer::TrimPDFWS(entry.value)).append("\r");
    return text;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// An entry is "offset generation n|f" (more may follow the keyword); anything else means the
// table is out of step with its subsection headers, and its numbers cannot be trusted.
bool EntryShaped(std::string_view line) {
    const std::string_view keyword = Field(line, 3);
    return AllDigits(Field(line, 1)) && AllDigits(Field(line, 2)) &&
           (PDFLexer::KeywordEquals(keyword, "n") || PDFLexer::KeywordEquals(keyword, "f"));
}

// Subsections this long are read on the worker pool, this many entries (a megabyte and a half of
// the file) at a time.
constexpr std::int64_t kEntriesTogether = 8192;
constexpr std::int64_t kEntriesAtOnce = 65536;
constexpr std::int64_t kEntryBytes = 20;
constexpr std::int64_t kOddEntry = -2;

// The entry at `p` when it is one PDFLineReader::ReadStandardEntry reads as exactly twenty bytes
// ("0000012345 00000 n" and a blank and CR or LF, or CR LF; p[20] is the byte after it): its
// offset and generation, -1 when it is free; kOddEntry for any other form or length.
std::int64_t StandardEntry(const char* p, int& generation) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::int64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (!digit(p[i])) return kOddEntry;
        value = value * 10 + (p[i] - '0');
    }
    if (p[10] != ' ' || p[16] != ' ') return kOddEntry;
    for (int i = 11; i < 16; ++i)
        if (!digit(p[i])) return kOddEntry;
    // Nearly every row's generation is 00000: its digits together have no bit but the zero's.
    generation = 0;
    if ((p[11] | p[12] | p[13] | p[14] | p[15]) != '0')
        for (int i = 11; i < 16; ++i) generation = generation * 10 + (p[i] - '0');
    const char kind = p[17];
    if (kind != 'n' && kind != 'f' && kind != 'N' && kind != 'F') return kOddEntry;
    const bool twenty = (p[18] == ' ' && (p[19] == '\n' || (p[19] == '\r' && p[20] != '\n'))) ||
                        (p[18] == '\r' && p[19] == '\n');
    if (!twenty) return kOddEntry;
    return (kind == 'n' || kind == 'N') ? value : -1;
}

// A subsection header is "first count"; an empty line counts as an empty subsection.
bool HeaderShaped(std::string_view line) {
    if (line.find_first_not_of(" \t\f") == std::string_view::npos) return true;
    std::string_view rest = Field(line, 3);
    return AllDigits(Field(line, 1)) && AllDigits(Field(line, 2)) &&
           rest.find_first_not_of(" \t\f") == std::string_view::npos;
}

// A line that is one comment: what the token rules make of a "%" to the line's end.
bool IsCommentLine(std::string_view line) {
    return !line.empty() && PDFLexer::Scan(line, 0).kind == PDFLexer::Kind::Comment;
}

bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
    return line.size() >= keyword.size() && PDFLexer::KeywordEquals(line.substr(0, keyword.size()), keyword);
}

// The first read of a trailer in a source not held whole; each next one is twice as long, up to
// a stream window.
constexpr std::int64_t kFirstTrailerWindow = 4096;
static_assert(PDFXRefReader::kMaxTrailerBytes == std::int64_t{1} << 20 &&
                  PDFXRefReader::kMaxTrailerBytesInAll == std::int64_t{64} << 20,
              "the open failures' words name the caps");

// The first token of the value that begins at `at` (npos: none, which gives End); comments before
// it are white space.
PDFLexer::Span ValueAt(std::string_view text, std::size_t at) {
    if (at == PDFDictEntries::npos) return {PDFLexer::Kind::End, text.size(), text.size(), text.size()};
    return PDFLexer::ScanValue(text, at);
}

bool IsNull(std::string_view text, const PDFLexer::Span& span) {
    return span.kind == PDFLexer::Kind::Regular && PDFLexer::KeywordEquals(span.Raw(text), "null");
}

// Whether the key is missing, or its value is null: the same thing in a dictionary.
bool Absent(std::string_view text, std::size_t afterKey) {
    return afterKey == PDFDictEntries::npos || IsNull(text, ValueAt(text, afterKey));
}

// The integer a token is: an optional sign and decimal digits, nothing else (no fraction, no
// letter after them), within 64 bits.
std::optional<std::int64_t> IntegerOf(std::string_view text, const PDFLexer::Span& span) {
    if (span.kind != PDFLexer::Kind::Regular) return std::nullopt;
    std::string_view digits = span.Raw(text);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    if (!AllDigits(digits)) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return negative ? -value : value;
}

// The first number of the value at `at` when the value is a reference "n g R", comments allowed
// between its tokens; nothing for any other value.
std::optional<std::int64_t> ReferencedAt(std::string_view text, std::size_t at) {
    const PDFLexer::Span number = ValueAt(text, at);
    const std::optional<std::int64_t> n = IntegerOf(text, number);
    if (!n) return std::nullopt;
    const PDFLexer::Span generation = ValueAt(text, number.next);
    const std::optional<std::int64_t> g = IntegerOf(text, generation);
    if (!g) return std::nullopt;
    const PDFLexer::Span r = ValueAt(text, generation.next);
    if (r.kind != PDFLexer::Kind::Regular || !PDFLexer::KeywordEquals(r.Raw(text), "R")) return std::nullopt;
    return *g < 0 ? std::nullopt : n;
}

// The object number of the reference at `at`; 0 when the value is none, or names a number no
// table can hold.
int ReferenceAt(std::string_view text, std::size_t at) {
    const std::optional<std::int64_t> n = ReferencedAt(text, at);
    return n && *n > 0 && *n <= PDFXRefReader::kMaxObjectNumber ? static_cast<int>(*n) : 0;
}

// The value at `at` when it is an integer: a reference's first number is none.
std::optional<std::int64_t> IntegerAt(std::string_view text, std::size_t at) {
    if (ReferencedAt(text, at)) return std::nullopt;
    return IntegerOf(text, ValueAt(text, at));
}

}  // namespace

std::int64_t PDFXRefReader::StartXRefOffset(PDFSource& source, std::int64_t keyword) {
    char bytes[kStartXRefWindow];
    const std::int64_t got = source.ReadAt(keyword, bytes, sizeof bytes);
    if (got <= 0) return -1;
    const std::string_view text(bytes, static_cast<std::size_t>(got));
    const PDFLexer::Span word = PDFLexer::Scan(text, 0);
    if (word.kind != PDFLexer::Kind::Regular || !PDFLexer::KeywordEquals(word.Raw(text), "startxref")) return -1;
    const PDFLexer::Span number = ValueAt(text, word.next);
    // Digits the window's end cuts may go on past it: such a number is not known.
    if (number.end >= text.size() && keyword + got < source.Length()) return -1;
    const std::optional<std::int64_t> offset = IntegerOf(text, number);
    if (!offset || !AllDigits(number.Raw(text))) return -1;
    return *offset;
}

PDFXRefReader::PDFXRefReader(PDFSource& source)
    : source_(source), offsets_(1), freed_(1), lowestOffset_(source.Length()) {}

bool PDFXRefReader::Read(std::int64_t offset) {
    failure_ = PDFOpenFailure::None;
    if (ReadSections(offset)) return true;
    if (failure_ == PDFOpenFailure::None) failure_ = PDFOpenFailure::DamagedCrossReference;
    return false;
}

bool PDFXRefReader::ReadSections(std::int64_t offset) {
    // Nearly every file has a section or two: their offsets are kept in a small array, and only a
    // longer chain's in a set.
    constexpr std::size_t kFew = 8;
    std::int64_t few[kFew];
    std::size_t fewCount = 0;
    std::unordered_set<std::int64_t> more;
    auto visited = [&](std::int64_t at) {
        return std::find(few, few + fewCount, at) != few + fewCount || (!more.empty() && more.count(at) != 0);
    };
    Section section = Section::Newest;
    for (int sections = 0; sections < kMaxSections; ++sections) {
        if (fewCount < kFew) few[fewCount++] = offset;
        else more.insert(offset);
        std::int64_t prev = 0;
        if (!ReadSection(offset, section, prev)) return false;
        if (prev <= 0) return true;
        // A /Prev that leads back to a section already read: the chain is broken, and the
        // sections it should have led to are out of reach. Refused, rather than read in part.
        if (visited(prev)) return false;
        offset = prev;
        section = Section::Older;
    }
    return false;
}

bool PDFXRefReader::ReadSection(std::int64_t offset, Section section, std::int64_t& prev) {
    PDFLineReader reader(source_, offset);
    fw::String line;
    if (!reader.ReadTrimmedLine(line) || !PDFLexer::KeywordEquals(line, "xref")) {
        if (StreamAt(offset)) failure_ = PDFOpenFailure::CrossReferenceStream;
        return false;
    }
    if (!ReadEntries(reader, line)) return false;
    return ReadTrailer(reader, section, prev);
}

bool PDFXRefReader::StreamAt(std::int64_t offset) {
    // The header "n g obj", then the stream's dictionary, whose /Type comes early in every writer's.
    char bytes[1024];
    const std::int64_t got = source_.ReadAt(offset, bytes, sizeof bytes);
    const std::string_view head(bytes, static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    const std::size_t headerEnd = PDFObjectHeader::End(head);
    if (headerEnd == std::string_view::npos) return false;
    return PDFLexer::FindToken(static_cast<int>(headerEnd) + 1, head, "/XRef") != 0;
}

bool PDFXRefReader::ReadEntries(PDFLineReader& reader, fw::String& line) {
    if (!reader.ReadTrimmedLine(line)) return false;
    while (!StartsWithKeyword(line, "trailer")) {
        if (IsCommentLine(line)) {
            if (!reader.ReadTrimmedLine(line)) return false;
            PDFYield();
            continue;
        }
        if (!HeaderShaped(line)) return false;
        const std::int64_t first = PDFValueReader::IntValue(Field(line, 1));
        const std::int64_t count = PDFValueReader::IntValue(Field(line, 2));
        const std::int64_t last = first + count - 1;
        // Each entry takes at least two bytes of the file, which bounds a count that cannot be real.
        const std::int64_t room = (source_.Length() - reader.Position()) / 2 + 1;
        if (first < 0 || count < 0 || last > kMaxObjectNumber || count > room) return false;
        if (last > objectCount_) {
            objectCount_ = static_cast<int>(last);
            offsets_.resize(static_cast<std::size_t>(last) + 1);
            freed_.resize(static_cast<std::size_t>(last) + 1);
        }
        // Once entries of another form turn up, the rest of the subsection is read line by line.
        bool together = true;
        for (std::int64_t i = first; i <= last; ++i) {
            if (together && last - i + 1 >= kEntriesTogether) {
                const std::int64_t read = ReadStandardEntries(reader, i, last - i + 1);
                if (read < 0) return false;
                together = read > 0;
                if (together) {
                    i += read - 1;
                    continue;
                }
            }
            std::int64_t offset = 0;
            int generation = 0;
            const int standard = reader.ReadStandardEntry(offset, generation);
            if (standard < 0) {
                if (!reader.ReadTrimmedLine(line)) return false;  // the file ended inside the section
                if (!EntryShaped(line)) return false;
                offset = PDFLexer::KeywordEquals(Field(line, 3), "f") ? kFree
                                                                     : PDFValueReader::Int64Value(Field(line, 1));
                generation = PDFValueReader::IntValue(Field(line, 2));
            } else if (standard == 0) {
                offset = kFree;
            }
            if (!Take(static_cast<std::size_t>(i), offset, generation)) return false;
            PDFYield();
        }
        if (!reader.ReadTrimmedLine(line)) return false;
        PDFYield();
    }
    return true;
}

std::int64_t PDFXRefReader::ReadStandardEntries(PDFLineReader& reader, std::int64_t first, std::int64_t count) {
    fw::WorkerPool& pool = fw::WorkerPool::Shared();
    if (pool.Helpers() == 0) return 0;
    const std::int64_t entries = std::min(count, kEntriesAtOnce);
    const std::int64_t start = reader.Position();
    // One byte more than the entries: it tells whether the last one's CR is followed by an LF.
    const std::int64_t want = entries * kEntryBytes + 1;
    const std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(want)]);  // not zeroed: read into
    if (source_.ReadShared(start, bytes.get(), want) != want) return 0;
    // The offset of each entry, -1 for a free one; an entry of any other length or form stops all.
    std::vector<std::int64_t> offsets(static_cast<std::size_t>(entries));
    std::vector<int> generations(static_cast<std::size_t>(entries));
    std::atomic<bool> odd{false};
    pool.ForRanges(static_cast<std::size_t>(entries), 4096, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end && !odd.load(std::memory_order_relaxed); ++i) {
            const std::int64_t offset = StandardEntry(bytes.get() + i * kEntryBytes, generations[i]);
            if (offset == kOddEntry) odd.store(true, std::memory_order_relaxed);
            offsets[i] = offset;
        }
    });
    if (odd.load()) return 0;
    // As the reading line by line takes them.
    for (std::int64_t k = 0; k < entries; ++k) {
        const std::int64_t offset = offsets[static_cast<std::size_t>(k)];
        if (!Take(static_cast<std::size_t>(first + k), offset < 0 ? kFree : offset, generations[static_cast<std::size_t>(k)]))
            return -1;
        PDFYield();
    }
    reader.Seek(start + entries * kEntryBytes);
    return entries;
}

bool PDFXRefReader::Take(std::size_t n, std::int64_t offset, int generation) {
    // The newest section is read first: a number it (or any section since) gave an entry is decided.
    if (offsets_[n] != 0 || freed_[n]) return true;
    if (offset == kFree) {
        freed_[n] = true;
        return true;
    }
    if (offset <= 0 || offset >= source_.Length()) return false;
    offsets_.Set(n, offset);
    // Read as an object's header is read: a generation past the format's limit counts as 0.
    offsets_.SetGeneration(n, generation > kMaxGeneration || generation < 0 ? 0 : generation);
    if (offset < lowestOffset_) lowestOffset_ = offset;
    return true;
}

bool PDFXRefReader::FindTrailer(std::int64_t from, fw::String& copy, std::string_view& trailer) {
    const std::int64_t length = source_.Length();
    const std::int64_t left = kMaxTrailerBytesInAll - trailerBytes_;
    const std::int64_t limit = std::min(length, from + std::min(kMaxTrailerBytes, left));
    const std::string_view held = source_.Held();
    // The source's bytes from `at` on, up to the limit (all of them where the source is held
    // whole); empty at the limit, or when the source gives fewer bytes than it has. Else read a
    // window at a time, the first small: most trailers are a few hundred bytes, and a chain of
    // sections reads one each.
    std::unique_ptr<char[]> window;
    std::int64_t windowSize = kFirstTrailerWindow;
    auto bytesAt = [&](std::int64_t at) -> std::string_view {
        if (at >= limit) return {};
        if (!held.empty()) return held.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(limit - at));
        const std::int64_t want = std::min(windowSize, limit - at);
        if (!window) window = fw::StreamWindowCache::Take();
        windowSize = std::min(2 * windowSize, static_cast<std::int64_t>(fw::StreamWindowCache::kWindowSize));
        if (source_.ReadAt(at, window.get(), want) != want) return {};
        return {window.get(), static_cast<std::size_t>(want)};
    };
    std::int64_t at = from;
    auto fail = [&](PDFOpenFailure failure) {
        trailerBytes_ += at - from;
        failure_ = failure;
        if (window) fw::StreamWindowCache::Give(std::move(window));
        return false;
    };
    // What ended the search: a cap, a trailer too large to read; the end of the file (or of what
    // could be read), a damaged table.
    auto ranOut = [&] {
        if (at >= limit && limit < length)
            return fail(left < kMaxTrailerBytes ? PDFOpenFailure::TrailersTooLarge : PDFOpenFailure::TrailerTooLarge);
        return fail(PDFOpenFailure::DamagedCrossReference);
    };
    // White space and comments up to the dictionary's "<<"; any other token there is no trailer.
    std::string_view bytes;
    bool inComment = false;
    for (bool found = false; !found;) {
        bytes = bytesAt(at);
        if (bytes.empty()) return ranOut();
        std::size_t i = 0;
        for (; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (inComment) inComment = c != '\r' && c != '\n';
            else if (c == '%') inComment = true;
            else if (!PDFLexer::IsWhitespace(c)) break;
        }
        found = i < bytes.size();
        at += static_cast<std::int64_t>(i);
        bytes.remove_prefix(i);
        PDFYield();
    }
    if (bytes.size() < 2) bytes = bytesAt(at);  // its "<<" may run into the next window
    if (bytes.size() < 2) {
        at += static_cast<std::int64_t>(bytes.size());
        return ranOut();
    }
    if (bytes.substr(0, 2) != "<<") return fail(PDFOpenFailure::DamagedCrossReference);
    const std::int64_t open = at;
    at += 2;
    bytes.remove_prefix(2);
    if (held.empty()) copy.assign("<<");
    // Its end, a window at a time: a "<" or ">" at a window's end is looked at again in the next.
    PDFContainerScan scan(PDFContainerScan::Container::Dictionary);
    for (;;) {
        if (bytes.empty()) bytes = bytesAt(at);
        if (bytes.empty()) return ranOut();
        const bool last = at + static_cast<std::int64_t>(bytes.size()) >= limit;
        const PDFContainerScan::End end =
            scan.ContainerEnd(bytes, 0, last ? PDFContainerScan::Piece::Last : PDFContainerScan::Piece::More);
        if (held.empty()) copy.append(bytes.substr(0, end.at));
        at += static_cast<std::int64_t>(end.at);
        if (end.closed) break;
        if (last) return ranOut();
        bytes = {};
    }
    trailerBytes_ += at - from;
    if (window) fw::StreamWindowCache::Give(std::move(window));
    trailer = held.empty() ? std::string_view(copy)
                           : held.substr(static_cast<std::size_t>(open), static_cast<std::size_t>(at - open));
    return true;
}

bool PDFXRefReader::ReadTrailer(PDFLineReader& reader, Section section, std::int64_t& prev) {
    // The trailer's dictionary begins right after the keyword, on its line or the next: writers
    // such as qpdf put the whole dictionary on the "trailer" line.
    fw::String copy;
    std::string_view trailer;
    if (!FindTrailer(reader.LineStart() + 7, copy, trailer)) return false;
    // The newest trailer's entries are found in one walk of its keys; an older one's tell only
    // where the chain goes on.
    static constexpr std::string_view kKeys[] = {"/XRefStm", "/Prev", "/Root", "/Info", "/ID", "/Encrypt", "/Size"};
    enum : std::size_t { XRefStm, Prev, Root, Info, ID, Encrypt, Size };
    std::size_t after[std::size(kKeys)];
    const std::size_t keys = section == Section::Newest ? std::size(kKeys) : Prev + 1;
    PDFValueReader::AfterKeys(trailer, std::span(kKeys, keys), std::span(after, keys));
    // A hybrid file keeps part of its objects in a cross-reference stream that this reader does
    // not read; writing such a file would lose those objects, so it is refused.
    if (!Absent(trailer, after[XRefStm])) {
        failure_ = PDFOpenFailure::HybridCrossReference;
        return false;
    }
    if (section == Section::Older) return TakePrev(trailer, after[Prev], prev);
    trailer_.rootObjID = ReferenceAt(trailer, after[Root]);
    if (const PDFLexer::Span info = ValueAt(trailer, after[Info]); info.kind == PDFLexer::Kind::Dictionary)
        trailer_.infoDict = fw::String(info.Raw(trailer));
    else
        trailer_.infoObjID = ReferenceAt(trailer, after[Info]);
    // The identifier is an array, or a reference to one, kept as the reference; any other value
    // is none.
    if (const PDFLexer::Span id = ValueAt(trailer, after[ID]); id.kind == PDFLexer::Kind::Array) {
        trailer_.fileIDArray = fw::String(id.Raw(trailer));
    } else if (ReferencedAt(trailer, after[ID])) {
        const PDFLexer::Span generation = ValueAt(trailer, id.next);
        trailer_.fileIDArray = fw::String(id.Raw(trailer)) + " " + fw::String(generation.Raw(trailer)) + " R";
    }
    if (!Absent(trailer, after[Encrypt])) {
        // Encryption that cannot be told (a value that names no dictionary) cannot be kept: the
        // document would be written as if plain, every string and stream unreadable.
        const PDFLexer::Span encrypt = ValueAt(trailer, after[Encrypt]);
        if (encrypt.kind == PDFLexer::Kind::Dictionary) trailer_.encryptDict = fw::String(encrypt.Raw(trailer));
        else trailer_.encryptObjID = ReferenceAt(trailer, after[Encrypt]);
        if (trailer_.encryptDict.empty() && trailer_.encryptObjID == 0) return false;
        trailer_.encrypted = true;
    }
    trailer_.otherEntries = OtherTrailerEntries(trailer);
    if (const std::optional<std::int64_t> size = IntegerAt(trailer, after[Size]); size && *size > 0)
        trailer_.size = *size;
    return TakePrev(trailer, after[Prev], prev);
}

bool PDFXRefReader::TakePrev(std::string_view trailer, std::size_t afterKey, std::int64_t& prev) {
    // No /Prev (or a null one) ends the chain. Any other value names the older section: one that
    // can name none (0, below 0, no integer, nothing read) would leave the older sections, often
    // the most of the document, unread.
    prev = 0;
    if (Absent(trailer, afterKey)) return true;
    if (const std::optional<std::int64_t> value = IntegerAt(trailer, afterKey); value && *value > 0) {
        prev = *value;
        return true;
    }
    failure_ = PDFOpenFailure::BrokenUpdateChain;
    return false;
}

}  // namespace quillark
