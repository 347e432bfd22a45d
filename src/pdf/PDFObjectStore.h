// The replacement texts of a document's edited objects, by object number, kept in large blocks:
// a document whose every page is edited costs one allocation per block rather than a string and
// a map node per page. A text replaced by a longer one leaves its old room unused until the
// unused room outweighs the texts kept, when the texts are packed into new blocks.
// The blocks hold at most kMemoryBudget bytes; texts past them go to an unnamed temporary file
// (the spill file), so that editing every page of a document of any size takes bounded memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fw {
class TemporaryFile;
}

namespace quillark {

class PDFObjectStore {
public:
    PDFObjectStore();
    ~PDFObjectStore();
    PDFObjectStore(const PDFObjectStore&) = delete;
    PDFObjectStore& operator=(const PDFObjectStore&) = delete;

    // Object n's text becomes the pieces joined; an earlier text of n is replaced. False, with n's
    // earlier text kept, when n is not an object number or the text could not be stored (the spill
    // file could not be made or written: a full disk).
    bool Put(int n, std::initializer_list<std::string_view> pieces);

    // Texts written elsewhere into one buffer, one after another (pages edited on other threads),
    // each to become an object's text through PutAdopted, so that nobody copies them again.
    // Within the budget the store keeps the buffer (`bytes` is then null); past it, the buffer's
    // first `used` bytes go to the spill file and the buffer stays the caller's, to be filled
    // again. Nothing, with the buffer the caller's, when they could not be spilled.
    struct Adopted {
        std::uint64_t place = 0;  // as a Slot's: where the buffer's first byte is
        std::size_t size = 0;
    };
    std::optional<Adopted> Adopt(std::unique_ptr<char[]>& bytes, std::size_t capacity, std::size_t used);
    // Object n's text becomes bytes [offset, offset + length) of adopted texts; an earlier text of
    // n is replaced. False, with n's earlier text kept, when n is not an object number or the
    // bytes are not within them.
    bool PutAdopted(int n, const Adopted& texts, std::size_t offset, std::size_t length);
    // Object n's text; nothing when n has none. The view of a text held in memory stays valid
    // until the next Put or Clear; that of a spilled text until the next Find, Put or Clear.
    // A spilled text that cannot be read back is found empty, and ReadFailed tells.
    std::optional<std::string_view> Find(int n) const;
    bool ReadFailed() const { return readFailed_; }
    bool empty() const { return stored_ == 0; }
    // The bytes of the texts kept, at most: those in memory and all those ever spilled.
    std::uint64_t Bytes() const { return live_ + static_cast<std::uint64_t>(flushed_) + spillUsed_; }
    std::size_t size() const { return stored_; }
    // Drops every text and the spill file.
    void Clear();

    // The texts kept in memory at most, in bytes of blocks.
    static constexpr std::size_t kMemoryBudget = 8 << 20;
    // Blocks hold texts up to this many bytes together; a larger text gets a block of its own.
    static constexpr std::size_t kBlockSize = 1 << 20;
    static constexpr std::size_t kFirstBlockSize = 16 * 1024;
    static constexpr std::size_t kLargeText = kBlockSize / 4;
    // Numbers below this always have a place in the table by number.
    static constexpr std::size_t kDenseNumbers = 1 << 16;

    // The budget of stores made from now on (tests: a small one spills at once); 0 restores it.
    static void SetMemoryBudgetForTests(std::size_t bytes);
    // Where the spill file is made from now on (tests: a folder where it cannot be); "" restores
    // the system's temporary folder.
    static void SetSpillFolderForTests(std::string folder);

private:
    // Sixteen bytes a text. `place`: in memory, the block's index shifted left by 32 and the
    // offset in it; spilled, kSpilled and the offset in the spill file.
    struct Slot {
        std::uint64_t place = 0;
        std::uint32_t length = 0;
        std::uint32_t capacity = 0;
    };
    static constexpr std::uint64_t kSpilled = std::uint64_t{1} << 63;
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    enum class Budget { Kept, Ignored };

    // Room in memory for `length` bytes; nothing when the budget does not allow it.
    std::optional<Slot> Allocate(std::size_t length, Budget budget);
    // Room at the end of the spill file, its bytes written (through the write buffer); nothing
    // when the file cannot be made or written.
    std::optional<Slot> Spill(std::size_t length, std::initializer_list<std::string_view> pieces);
    bool FlushSpill();
    void Release(const Slot& slot);
    // Makes `placed` the text of the entry (0: a new one), giving back the room of the old.
    void Place(std::uint32_t& entry, const Slot& placed);
    void Pack();
    char* MemoryText(const Slot& slot) const {
        return blocks_[slot.place >> 32].bytes.get() + (slot.place & 0xFFFFFFFFu);
    }
    std::string_view SpilledText(const Slot& slot) const;
    // Whether a piece lies in bytes a Put may overwrite or move: the old text, the write buffer.
    bool Overlaps(std::initializer_list<std::string_view> pieces, const char* begin, std::size_t size) const;

    // The entry of object n: 1 + its slot's index in slots_; 0 when it has no text.
    std::uint32_t& Entry(int n);
    std::uint32_t EntryOf(int n) const;

    // By number, as far as the numbers stored are dense enough; numbers far past them (a small
    // file naming a huge number) go to a map instead of growing the table to them.
    std::vector<std::uint32_t> index_;
    std::unordered_map<int, std::uint32_t> sparse_;
    std::vector<Slot> slots_;
    std::vector<Block> blocks_;
    static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);
    std::size_t open_ = kNoBlock;       // the block small texts are added to
    std::size_t stored_ = 0;
    std::size_t live_ = 0;              // bytes of the texts kept in memory
    std::size_t unused_ = 0;            // bytes of replaced texts in shared blocks
    std::size_t memory_ = 0;            // bytes of the blocks
    std::size_t budget_;

    // The spill file: its bytes up to flushed_ are in the file, the next spillUsed_ in spillBuffer_
    // (kSpillWrite bytes), written when the next text would not fit.
    std::string spillFolder_;
    std::unique_ptr<fw::TemporaryFile> spill_;
    std::int64_t flushed_ = 0;
    std::unique_ptr<char[]> spillBuffer_;
    std::size_t spillUsed_ = 0;
    bool spillFailed_ = false;          // a write failed: the texts spilled are not all there
    // Spilled texts read back, a window of the file at a time; reads that follow one another in
    // the file get larger windows, so that the writer reads runs of texts in a few large reads.
    mutable std::unique_ptr<char[]> window_;
    mutable std::size_t windowCapacity_ = 0;
    mutable std::int64_t windowStart_ = 0;
    mutable std::size_t windowSize_ = 0;
    mutable std::size_t readAhead_ = 0;
    mutable std::int64_t lastReadEnd_ = -1;
    mutable bool readFailed_ = false;
};

}  // namespace quillark
