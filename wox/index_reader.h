// Reads the tree index front to back, as items (for its header) and as
// whole lines (for the drawing), and keeps the lines that can still be an
// ancestor of the next.
//
// The first Ctrl-Z ends the file, NUL bytes are dropped wherever they
// stand, and a line ends at a CR that does not directly follow an LF of the
// line itself. An item or a line comes back as a view that is good until
// the next read; the reader copies a line into its ancestry itself, when
// the next read begins or before its buffer is refilled, whichever comes
// first.
//
// Most of a drawing is plain: whole lines ending in CR LF, with no NUL, no
// Ctrl-Z and no other CR or LF. Runs of such lines that cannot match can be
// passed over whole, found by one pass over the bytes, so that nothing has
// to look at them line by line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/platform.h"
#include "wox/ancestry.h"
#include "wox/index_line.h"
#include "wox/run_break.h"

namespace wox {

// Whether the lines read are kept as possible ancestors, for a walk up
// from a matching line.
enum class Ancestors { kept, not_needed };

class IndexReader {
public:
    // Reads from an open handle a block of `block` bytes at a time, from
    // `offset` bytes into its file on. A line can only match where a hyphen
    // is followed by `wanted` (not empty), whose bytes must outlive the
    // reader.
    IndexReader(common::Handle handle, std::size_t block, LineView wanted, Ancestors ancestors,
                std::uint64_t offset = 0);
    ~IndexReader();
    IndexReader(const IndexReader&) = delete;
    IndexReader& operator=(const IndexReader&) = delete;

    // An item of the header, as a view like a line's.
    LineView read_item(common::Site site = common::Site::here());
    IndexLine read_line(common::Site site = common::Site::here());

    // Passes over the plain lines that follow in the buffer and cannot
    // match: each ends with CR LF, holds no NUL, Ctrl-Z or LF or CR outside
    // that pair, and has no hyphen followed by `wanted`.
    // Stops before any other line. False when it passed none.
    bool pass_plain_run();

    // True when nothing is left before the end; takes nothing.
    bool at_end() {
        if (pos_ < len_ && buffer_[pos_] != 0 && buffer_[pos_] != end_of_file_mark) return false;
        return peek() < 0;
    }

    // True when nothing but blanks is left before the end: an item would
    // read past it. Takes the blanks, which an item passes over anyway.
    bool only_blanks_left() {
        while (peek() == ' ') take();
        return peek() < 0;
    }

    // The lines read before the last one that can be its ancestors (with
    // Ancestors::kept). Good until the next read.
    const Ancestry& ancestry() const { return ancestry_; }

    // A line that stood before the reader's start and can be an ancestor of
    // what it reads, given in the order they stood, before the first read.
    void take_earlier_ancestor(LineView line, std::size_t column) { ancestry_.keep(line, column); }

    // How far into the file the next read begins.
    std::uint64_t offset() const { return before_buffer_ + (pos_ - 1); }

private:
    static constexpr char end_of_file_mark = 26;  // Ctrl-Z

    int peek();
    void take() { ++pos_; }
    void put_back_cr() { buffer_[--pos_] = '\r'; }
    bool refill();
    void end_here();
    void take_line_feed_after_cr();
    void keep_last_line();

    common::Handle handle_;
    std::size_t capacity_;
    // The bytes read lie from buffer_[1] on: the byte before them is room
    // to put a CR back, as an item that must leave it does.
    char* storage_;
    char* buffer_;
    RunMarks marks_;
    Wanted wanted_;
    std::size_t pos_ = 1;
    std::size_t len_ = 1;
    std::uint64_t before_buffer_;  // the file's bytes that came before the buffer's
    bool ended_ = false;

    Ancestors ancestors_;
    Ancestry ancestry_;
    // The line read last, which joins the ancestry when the next read
    // begins; `copied` when it is the ancestry's line being read.
    struct LastLine {
        LineView text;
        std::size_t column;
        bool copied;
    };
    LastLine last_{{nullptr, 0}, 0, false};
    bool last_waits_ = false;
};

}  // namespace wox
