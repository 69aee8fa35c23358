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
    void drop_from(std::size_t column);
    // Keeps a line that was read and did not match.
    void keep(LineView line, std::size_t column);

    bool empty() const { return depth_ == 0; }
    // The nearest kept line and its marker column; only when not empty.
    LineView top() const;
    std::size_t top_column() const;
    void pop();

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
std::size_t marker_column(LineView line);

}  // namespace wox
