// The lines of the drawing that can still turn out to be an ancestor.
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
// Lines are kept as the reader's views and copied only when the reader is
// about to overwrite them, so most lines are never copied at all. Each
// copy is a block of its own, just as long as its line, given back when
// the line is dropped, and the string space may move it to close the holes
// that dropped lines leave; a line the reader had to copy itself is taken
// over rather than copied again. So the ancestry needs room for the lines
// it keeps, once, and for nothing else but its small table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wox/index_reader.h"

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

    // Keeps a line that was read and did not match; the view is the reader's.
    void keep(LineView line, std::size_t column) {
        drop_from(column <= root_column ? 0 : column);
        push(line, column);
    }

    // Keeps a run of plain lines as keep() would have kept them one by one.
    void keep_run(const PlainRun& run);

    // Keeps the lines of `reader` from here on: they are settled whenever
    // the reader is about to overwrite them.
    void follow(IndexReader& reader) {
        reader_ = &reader;
        reader.before_views_expire(settle, this);
    }

    // Copies every line still held as a view.
    static void settle(void* ancestry) { static_cast<Ancestry*>(ancestry)->settle(); }
    void settle();

    // Keeps every copied line where it is until let_move(), so that views
    // of them stay good while other texts are made.
    void hold_still();
    void let_move() { own_copies(); }

    bool empty() const { return depth_ == 0; }
    std::size_t depth() const { return depth_; }

    // Kept line i, counted from the one nearest the root, and its marker
    // column; the nearest kept line is line(depth() - 1).
    LineView line(std::size_t i) const { return LineView{entries_[i].data, entries_[i].size}; }
    std::size_t column(std::size_t i) const { return entries_[i].column; }
    LineView top() const { return line(depth_ - 1); }

    void pop() { forget(entries_[--depth_]); }

private:
    static constexpr std::size_t root_column = 2;

    struct Entry {
        const char* data;  // the reader's view, or the copy once settled
        std::uint16_t size;
        std::uint16_t column;
        bool settled;
    };

    void push(LineView line, std::size_t column) {
        if (depth_ == entry_capacity_) grow_entries();
        entries_[depth_++] = Entry{line.data, static_cast<std::uint16_t>(line.size),
                                   static_cast<std::uint16_t>(column), false};
    }
    static void forget(const Entry& e);
    void grow_entries();
    void own_copies();

    Entry* entries_ = nullptr;
    std::size_t depth_ = 0;
    std::size_t entry_capacity_ = 0;
    IndexReader* reader_ = nullptr;
};

}  // namespace wox
