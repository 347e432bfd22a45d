// The replacement texts of a document's edited objects, by object number, kept in large blocks:
// a document whose every page is edited costs one allocation per block rather than a string and
// a map node per page. A text replaced by a longer one leaves its old room unused until the
// unused room outweighs the texts kept, when the texts are packed into new blocks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string_view>
#include <vector>

namespace quillark {

class PDFObjectStore {
public:
    // Object n's text becomes the pieces joined; an earlier text of n is replaced. The views of
    // stored texts that Find gave stay valid until the next Put or Clear.
    void Put(int n, std::initializer_list<std::string_view> pieces);
    // Object n's text; nothing when n has none.
    std::optional<std::string_view> Find(int n) const;
    bool empty() const { return stored_ == 0; }
    std::size_t size() const { return stored_; }
    void Clear();

    // Blocks hold texts up to this many bytes together; a larger text gets a block of its own.
    static constexpr std::size_t kBlockSize = 1 << 20;
    static constexpr std::size_t kFirstBlockSize = 16 * 1024;
    static constexpr std::size_t kLargeText = kBlockSize / 4;
    // Numbers below this always have a place in the table by number.
    static constexpr std::size_t kDenseNumbers = 1 << 16;

private:
    struct Slot {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::size_t length = 0;
        std::size_t capacity = 0;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    // Room for `length` bytes; the slot's block and offset.
    Slot Allocate(std::size_t length);
    void Release(const Slot& slot);
    void Pack();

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
    std::size_t live_ = 0;              // bytes of the texts kept
    std::size_t unused_ = 0;            // bytes of replaced texts in shared blocks
};

}  // namespace quillark
