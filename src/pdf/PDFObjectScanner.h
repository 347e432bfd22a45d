// Finds where an object's text ends without holding the whole object in memory: the object's bytes
// run from its offset to the next object's; the text is walked token by token from its header,
// stream data is stepped over by its /Length, and the walk stops after "endobj". Only a window of
// the bytes is read: the header and dictionary, then the bytes after each stream's data. When a
// token needs bytes the window lacks, the window grows or moves, up to a bound past which the
// token is stepped over in windows; a stream length that the window cannot settle is read from
// the object's start.
#pragma once

#include <cstdint>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/text/Text.h"
#include "pdf/PDFContainerScan.h"

namespace quillark {

class PDFSource;

class PDFObjectScanner {
public:
    // The text of object n, for a stream /Length given as a reference.
    using Fetch = std::function<fw::String(int)>;

    struct Extent {
        std::int64_t length = 0;     // bytes of the object's text from its offset
        bool appendLineEnd = false;  // the text is followed by CR LF of its own
        bool damaged = false;        // the bytes do not begin with the expected object's header
        int generation = 0;          // the generation its header names
        // Where the header's "obj" ends when the header has the usual shape ("12 0 obj" with
        // white space between, nothing else), else 0: readers of the text after it need not read
        // the header again.
        std::int64_t plainHeaderEnd = 0;
    };

    // How the scanner reads its source. Stream: through the source's stream, as the editor's own
    // reads do. Shared: positioned reads only, for a scanner of one of the worker pool's threads;
    // it then never holds an object whole (memory stays small however many threads measure), and
    // a measure that would need that, or that reads fewer bytes than the source has, is left
    // undecided.
    enum class Reads { Stream, Shared };

    PDFObjectScanner(PDFSource& source, Fetch fetch, Reads reads = Reads::Stream);

    // Walks the `spanLength` bytes at `offset`. With `objectNumber` above 0 the bytes must begin
    // with that object's header ("n g obj"), of generation `rowGeneration` when that is 0 or more
    // (the table row's); when they do not, nothing is walked and the extent says `damaged`.
    Extent Measure(std::int64_t offset, std::int64_t spanLength, int objectNumber = 0, int rowGeneration = -1);
    // The generation an object's header names when it is object `objectNumber`'s ("12 3 obj");
    // -1 when the text does not begin with that header.
    // `headerEnd` receives the index after "obj".
    static int HeaderGeneration(std::string_view text, int objectNumber, std::int64_t* headerEnd = nullptr);
    // Shared reads only: the last Measure met what only a scanner reading through the stream
    // decides (a short read, an object to hold whole); its extent is not the object's.
    bool Undecided() const { return undecided_; }
    // The bytes [0, length) of the last measured object when the window still holds them.
    std::optional<std::string_view> Held(std::int64_t length) const;
    // The `length` bytes at `offset` of an object measured before, read as Measure reads (on from
    // the bytes last read, ahead); nothing when the source has fewer. Valid until the next read.
    std::optional<std::string_view> ReadSpan(std::int64_t offset, std::int64_t length);
    // The source's bytes [offset, offset + length) when the buffer still holds them all.
    std::optional<std::string_view> Cached(std::int64_t offset, std::int64_t length) const;

    // Reads ahead go no further than `end` in the source (a thread measuring a range of objects
    // reads just their bytes); answers do not depend on it.
    void LimitReadAhead(std::int64_t end) { readAheadEnd_ = end; }

    // Tests: the first window's size (the default reads small objects in one piece).
    void SetInitialWindow(std::size_t bytes) { initialWindow_ = bytes; }
    // Tests: the size of the windows a long token is stepped over in (kStreamWindow by default),
    // and the index after the token at `at` of the `spanLength` bytes at `offset`, found as the
    // walk steps over a long token: window by window, by the token rules.
    void SetLongTokenWindow(std::int64_t bytes) { longTokenWindow_ = bytes; }
    std::int64_t LongTokenEnd(std::int64_t offset, std::int64_t spanLength, std::int64_t at);

    // The walk over a text held whole, as the object model defines it; `fetch` resolves references.
    static Extent MeasureText(std::string_view text, const Fetch& fetch);
    // The stream length the walk uses: /Length of the text, followed when it is a reference.
    static std::int32_t StreamLength(std::string_view text, const Fetch& fetch);

    static constexpr std::size_t kDefaultInitialWindow = 64 * 1024;
    static constexpr std::size_t kTailWindow = 4 * 1024;
    static constexpr std::int64_t kReadAhead = 256 * 1024;
    // Tokens longer than this are stepped over in windows of this size, never held whole.
    static constexpr std::int64_t kStreamWindow = 64 * 1024;
    // An object whose stream length its first bytes do not settle is read whole up to this size;
    // a larger one has its length taken as missing, so that memory stays bounded.
    static constexpr std::int64_t kMaxWholeObject = std::int64_t{32} << 20;

private:
    // HeaderGeneration, with whether the header had the usual shape.
    static int HeaderGeneration(std::string_view text, int objectNumber, std::int64_t* headerEnd, bool* plain);
    Extent Walk(std::int64_t start);
    // The length of the stream whose keyword ends at `streamEnd`, from the object's dictionary.
    std::int32_t DictionaryStreamLength(std::int64_t streamEnd);
    // Index after the token at `pos`, read in windows: for tokens longer than one window.
    std::int64_t StepOverLongToken(std::int64_t pos);
    // Index just past the closer of a dictionary or array whose opener ends before `at`, or the
    // end of the object's bytes.
    std::int64_t ContainerEnd(std::int64_t at, PDFContainerScan::Container container);
    // Feeds the bytes from `at` to `step` until it returns false; the index it stopped at, or the
    // end of the object's bytes.
    template <typename Step>
    std::int64_t StepThrough(std::int64_t at, Step step);
    bool Load(std::int64_t start, std::int64_t want);
    std::int64_t ReadSource(std::int64_t offset, char* dest, std::int64_t count);
    bool Complete() const { return windowStart_ + windowLength_ >= spanLength_; }
    std::string_view Window() const { return {window_, static_cast<std::size_t>(windowLength_)}; }
    // The stream length from the window, or nothing when the window cannot decide it.
    std::optional<std::int32_t> WindowStreamLength();
    int ByteAt(std::int64_t index);

    PDFSource& source_;
    Fetch fetch_;
    Reads reads_;
    bool undecided_ = false;
    std::int64_t readAheadEnd_ = INT64_MAX;
    std::size_t initialWindow_ = kDefaultInitialWindow;
    std::int64_t longTokenWindow_ = kStreamWindow;
    // The file bytes [cacheStart_, cacheStart_ + cacheLength_) last read, of which the window is a
    // part. Reads that follow on from them read ahead, so that a pass over the objects in file
    // order reads each byte once, in large blocks, and straight into this buffer. Uninitialised:
    // zeroing it would cost more than small documents' whole reading.
    std::unique_ptr<char[]> buffer_;
    const char* cache_ = nullptr;  // the buffer, or the source's bytes when it holds them whole
    std::size_t capacity_ = 0;
    std::int64_t cacheStart_ = 0;
    std::int64_t cacheLength_ = 0;
    const char* window_ = nullptr;
    std::int64_t offset_ = 0;
    std::int64_t spanLength_ = 0;
    std::int64_t windowStart_ = 0;
    std::int64_t windowLength_ = 0;
};

}  // namespace quillark
