// Reads the tree index front to back, as items (for its header) and as
// whole lines (for the drawing).
//
// The first Ctrl-Z ends the file, NUL bytes are dropped wherever they
// stand, and a line ends at a CR that does not directly follow an LF of the
// line itself. Lines come back as views into the reader's buffers. A view
// stays valid until the reader calls its hook, which it does before it
// overwrites anything a view may point into, so that whoever keeps views
// can copy them then.
//
// Each refill marks, for every byte of the block, whether it is one of the
// four bytes the rules care about (all below 27), a hyphen, or the byte the
// caller watches for; most lines are then taken apart with a few bit
// operations instead of byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/platform.h"
#include "common/text.h"

namespace wox {

struct LineView {
    const char* data;
    std::size_t size;
};

struct IndexLine {
    LineView text;
    std::size_t marker_column;  // 1-based column of the first "---", 0 if none
    std::size_t first_watched;  // 0-based index of the first watched byte, or text.size
};

// The 1-based column of the first "---" in a line, 0 if it has none.
std::size_t marker_column(LineView line);

class IndexReader {
public:
    // Reads from an open handle a block of `block` bytes at a time.
    IndexReader(common::Handle handle, std::size_t block, char watched);
    ~IndexReader();
    IndexReader(const IndexReader&) = delete;
    IndexReader& operator=(const IndexReader&) = delete;

    void before_views_expire(void (*hook)(void*), void* context) {
        expiry_hook_ = hook;
        expiry_context_ = context;
    }

    common::Text read_item(common::Site site = common::Site::here());

    IndexLine read_line(common::Site site = common::Site::here()) {
        IndexLine line;
        return plain_line(line) ? line : read_any_line(site);
    }

    // Hands plain lines without the watched byte to keep(line, column), as
    // many as follow in the buffer: such lines cannot match, so they need
    // nothing but their marker column. Stops before any other line, and
    // tells whether it passed any.
    template <class Keep>
    bool pass_plain_lines(Keep&& keep) {
        std::size_t start = pos_;
        for (;;) {
            std::size_t end = next_mark(control_, pos_, len_);
            if (end + 1 >= len_ || buffer_[end] != '\r' || buffer_[end + 1] != '\n') break;
            if (next_mark(watched_, pos_, end) != end) break;
            keep(LineView{buffer_ + pos_, end - pos_}, plain_marker_column(end));
            pos_ = end + 2;
        }
        return pos_ != start;
    }

    // True when nothing is left before the end; takes nothing.
    // The marker column of a line, searched from `from` on.
    static std::size_t marker_column_from(LineView line, std::size_t from);

    bool at_end() {
        if (pos_ < len_ && buffer_[pos_] != 0 && buffer_[pos_] != end_of_file_mark) return false;
        return peek() < 0;
    }

private:
    static constexpr char end_of_file_mark = 26;  // Ctrl-Z

    // Bit i of a mask word k stands for byte 64k + i of the block.
    using Mask = std::uint64_t;
    static constexpr std::size_t mask_bits = 64;

    // The first marked position in [from, to), or `to`.
    static std::size_t next_mark(const Mask* mask, std::size_t from, std::size_t to) {
        if (from >= to) return to;
        std::size_t k = from / mask_bits;
        Mask word = mask[k] & (~Mask{0} << (from % mask_bits));
        while (word == 0) {
            if (++k * mask_bits >= to) return to;
            word = mask[k];
        }
        std::size_t at = k * mask_bits + static_cast<std::size_t>(__builtin_ctzll(word));
        return at < to ? at : to;
    }

    // The common case, quickly: a line that lies whole in the buffer and
    // ends with CR LF, with no NUL, LF or Ctrl-Z in it.
    bool plain_line(IndexLine& line) {
        std::size_t end = next_mark(control_, pos_, len_);
        if (end + 1 >= len_ || buffer_[end] != '\r' || buffer_[end + 1] != '\n') return false;
        line = IndexLine{LineView{buffer_ + pos_, end - pos_}, plain_marker_column(end),
                         next_mark(watched_, pos_, end) - pos_};
        pos_ = end + 2;
        return true;
    }

    // The marker column of the plain line from pos_ to end.
    std::size_t plain_marker_column(std::size_t end) const {
        std::size_t hyphen = next_mark(hyphens_, pos_, end);
        if (hyphen + 2 < end && buffer_[hyphen + 1] == '-' && buffer_[hyphen + 2] == '-')
            return hyphen - pos_ + 1;
        if (hyphen == end) return 0;
        return marker_column_from(LineView{buffer_ + pos_, end - pos_}, hyphen - pos_);
    }

    IndexLine read_any_line(common::Site site);
    int peek();
    void take() { ++pos_; }
    bool refill();
    void mark_block();
    void take_line_feed_after_cr();
    void spill(const char* from, std::size_t count);

    common::Handle handle_;
    std::size_t capacity_;
    char* buffer_;
    Mask* control_;  // bytes below 27: NUL, LF, CR, Ctrl-Z and the harmless rest
    Mask* hyphens_;
    Mask* watched_;
    char watched_byte_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool ended_ = false;
    void (*expiry_hook_)(void*) = nullptr;
    void* expiry_context_ = nullptr;
    void views_expire() {
        if (expiry_hook_) expiry_hook_(expiry_context_);
    }

    // Holds a line that crosses a refill or had NULs taken out of it.
    char* spill_ = nullptr;
    std::size_t spill_size_ = 0;
    std::size_t spill_capacity_ = 0;
};

}  // namespace wox
