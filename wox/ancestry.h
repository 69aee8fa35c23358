// The lines a lookup keeps: those of the drawing that can still turn out to
// be an ancestor, and above them the line being read whenever it has to be
// copied (it crosses a refill of the reader's buffer, or had NULs taken out).
//
// A directory's parent is the nearest earlier line with a smaller marker
// column. So when a line comes in, every kept line whose column is not
// smaller can never be anyone's parent again and is dropped; what is kept
// is a chain with rising columns, never longer than the tree is deep. The
// walk then finds each parent on top of the chain, as a table of every
// line would have found it.
//
// A line at column 2 or less also ends the chain below it: a walk that
// comes to column 2 has reached the root, and one that comes to column 1 or
// 0 fails whatever lies below, so nothing below such a line is ever read.
// That lets a run of lines be taken from its end backwards, stopping at the
// first such line.
//
// Everything lives in one block of the string space that only this class
// holds: the lines' bytes from its start upwards, one entry per line from
// its end downwards. A line given to keep() is copied there at once, so no
// view of anyone else's memory is ever held. Lines join and leave at the
// top, so the bytes have no holes, and the block grows in place while
// nothing is allocated after it, as nothing is while the index is read: the
// lookup needs room for the lines it keeps, once, and for little else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/poison.h"
#include "common/text.h"
#include "wox/index_line.h"
#include "wox/run_break.h"

namespace wox {

// Plain lines taken whole from the reader's buffer, with room for their
// marks (see IndexReader::pass_plain_run).
struct PlainRun {
    LineView lines;
    RunMarks marks;
};

class Ancestry {
public:
    Ancestry() = default;
    ~Ancestry();
    Ancestry(const Ancestry&) = delete;
    Ancestry& operator=(const Ancestry&) = delete;

    // The line being read, above the kept ones: it starts empty and grows
    // up to the longest text; what goes past that is cut off.
    void start_line();
    void add_to_line(const char* bytes, std::size_t count);
    // One character more, as the header's items come: in place while there
    // is room.
    void add_to_line(char c) {
        std::size_t at = kept_bytes_ + line_size_;
        if (line_size_ < common::Text::longest && at < capacity_ - depth_ * sizeof(Entry)) {
            common::unpoison(block_ + at, 1);
            block_[at] = c;
            ++line_size_;
        } else {
            add_to_line(&c, 1);
        }
    }
    // Good until the next call that changes the ancestry.
    LineView line_being_read() const { return LineView{block_ + kept_bytes_, line_size_}; }

    // Keeps the line being read, at its marker column, as keep() would.
    void keep_line_being_read(std::size_t column);
    // Keeps a copy of a line that was read and did not match.
    void keep(LineView line, std::size_t column);
    // Keeps copies of a run of plain lines as keep() would have kept them
    // one by one.
    void keep_run(const PlainRun& run);

    // Drops the lines that can no longer be a parent of a line at `column`.
    void drop_from(std::size_t column) {
        while (depth_ > 0 && entry(depth_ - 1).column >= column) pop();
    }
    void pop();

    bool empty() const { return depth_ == 0; }
    std::size_t depth() const { return depth_; }

    // Kept line i, counted from the one nearest the root, and its marker
    // column; the nearest kept line is line(depth() - 1). Good until the
    // next call that changes the ancestry.
    LineView line(std::size_t i) const { return LineView{block_ + entry(i).at, entry(i).size}; }
    std::size_t column(std::size_t i) const { return entry(i).column; }
    LineView top() const { return line(depth_ - 1); }

private:
    static constexpr std::size_t root_column = 2;

    struct Entry {
        std::uint32_t at;  // where its bytes begin in the block
        std::uint16_t size;
        std::uint16_t column;
    };

    // Entry i lies i + 1 entries before the block's end.
    Entry& entry(std::size_t i) {
        return reinterpret_cast<Entry*>(block_ + capacity_)[-1 - static_cast<long>(i)];
    }
    const Entry& entry(std::size_t i) const {
        return reinterpret_cast<const Entry*>(block_ + capacity_)[-1 - static_cast<long>(i)];
    }
    void drop_for(std::size_t column) { drop_from(column <= root_column ? 0 : column); }

    // In the sanitizer builds the room between the lines' bytes and the
    // entries is poisoned between calls, so that nothing reads or writes
    // there unseen; a call that changes the ancestry opens it meanwhile.
    class Opened {
    public:
        explicit Opened(Ancestry& ancestry);
        ~Opened();
        Opened(const Opened&) = delete;
        Opened& operator=(const Opened&) = delete;

    private:
        Ancestry& ancestry_;
    };
    void make_room(std::size_t bytes, std::size_t entries);
    void push(std::size_t at, std::size_t size, std::size_t column);
    void copy_in(std::size_t from_entry, const char* base);

    char* block_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t depth_ = 0;
    std::size_t kept_bytes_ = 0;  // the kept lines' bytes; the line being read follows
    std::size_t line_size_ = 0;
    int opened_ = 0;  // calls under way that have the room open
};

}  // namespace wox
