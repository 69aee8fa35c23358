// The lines of the drawing that can still turn out to be an ancestor.
//
// A directory's parent is the nearest earlier line with a smaller marker
// column. So when a line comes in, every kept line whose column is not
// smaller can never be anyone's parent again and is dropped; what is kept
// is a chain with rising columns, never longer than the tree is deep. The
// walk then finds each parent on top of the chain, as the full line table
// would have found it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/scan.h"
#include "common/site.h"
#include "index_reader.h"

namespace wox {

class Ancestry {
public:
    Ancestry() = default;
    ~Ancestry();
    Ancestry(const Ancestry&) = delete;
    Ancestry& operator=(const Ancestry&) = delete;

    // Drops the lines that can no longer be a parent of a line at `column`.
    void drop_from(std::size_t column) {
        while (depth_ > 0 && entries_[depth_ - 1].column >= column) pop();
    }

    // Keeps a line that was read and did not match.
    void keep(LineView line, std::size_t column) {
        if (depth_ == entry_capacity_ || bytes_used_ + line.size > byte_capacity_)
            reserve(depth_ + 1, bytes_used_ + line.size);
        entries_[depth_++] = Entry{bytes_used_, static_cast<std::uint16_t>(line.size),
                                   static_cast<std::uint16_t>(column)};
        __builtin_memcpy(bytes_ + bytes_used_, line.data, line.size);
        bytes_used_ += line.size;
    }

    bool empty() const { return depth_ == 0; }

    // The nearest kept line; only when not empty.
    LineView top() const {
        const Entry& e = entries_[depth_ - 1];
        return LineView{bytes_ + e.offset, e.size};
    }

    void pop() {
        --depth_;
        bytes_used_ = entries_[depth_].offset;
    }

private:
    struct Entry {
        std::size_t offset;  // into bytes_
        std::uint16_t size;
        std::uint16_t column;
    };
    void reserve(std::size_t entries, std::size_t bytes);

    Entry* entries_ = nullptr;
    std::size_t depth_ = 0;
    std::size_t entry_capacity_ = 0;
    char* bytes_ = nullptr;
    std::size_t bytes_used_ = 0;
    std::size_t byte_capacity_ = 0;
};

// The 1-based column of the first "---" in a line, 0 if it has none.
inline std::size_t marker_column(LineView line) {
    std::size_t at = common::find_bytes(line.data, line.size, "---", 3);
    return at == line.size ? 0 : at + 1;
}

}  // namespace wox
