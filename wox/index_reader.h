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
// Most of a drawing is plain: whole lines ending in CR LF, with no NUL, no
// Ctrl-Z and no other CR or LF. Runs of such lines that cannot match are
// handed over whole, found by one pass over the bytes, so that nothing has
// to look at them line by line unless it needs to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/platform.h"
#include "common/text.h"
#include "wox/run_break.h"
#include "wox/scan.h"

namespace wox {

struct LineView {
    const char* data;
    std::size_t size;
};

struct IndexLine {
    LineView text;
    std::size_t marker_column;  // 1-based column of the first "---", 0 if none
    std::size_t first_wanted;   // 0-based index of the first byte of `wanted`, or text.size
};

// Plain lines taken whole (see take_plain_run), with room for their marks.
struct PlainRun {
    LineView lines;
    RunMarks marks;
};

namespace {  // a scan on byte lanes (see wox/byte_lanes.h)

// The 1-based column of the first "---" in a line, 0 if it has none.
inline std::size_t marker_column(LineView line) {
    for (std::size_t at = 0;; ++at) {
        at += find_byte(line.data + at, line.size - at, '-');
        if (at + 2 >= line.size) return 0;
        if (line.data[at + 1] == '-' && line.data[at + 2] == '-') return at + 1;
    }
}

}  // namespace

class IndexReader {
public:
    // Reads from an open handle a block of `block` bytes at a time. A line
    // can only match where a hyphen is followed by `wanted` (not empty).
    IndexReader(common::Handle handle, std::size_t block, LineView wanted);
    ~IndexReader();
    IndexReader(const IndexReader&) = delete;
    IndexReader& operator=(const IndexReader&) = delete;

    void before_views_expire(void (*hook)(void*), void* context) {
        expiry_hook_ = hook;
        expiry_context_ = context;
    }

    // An item of the header, as a view like a line's.
    LineView read_item(common::Site site = common::Site::here());
    IndexLine read_line(common::Site site = common::Site::here());

    // Takes the plain lines that follow in the buffer and cannot match: each
    // ends with CR LF, holds no NUL, Ctrl-Z or LF or CR outside that pair,
    // and has no hyphen followed by the first bytes of `wanted`. Stops
    // before any other line; the run may be empty. The room for its marks
    // lasts as long as its view.
    PlainRun take_plain_run();

    // The storage under `view` when the view lies in the reader's own copy
    // of a line: the caller owns it from then on, and the reader starts a
    // new copy for the next line. Null for a view into the buffer.
    char* give_up_copy(LineView view);

    // True when nothing is left before the end; takes nothing.
    bool at_end() {
        if (pos_ < len_ && buffer_[pos_] != 0 && buffer_[pos_] != end_of_file_mark) return false;
        return peek() < 0;
    }

private:
    static constexpr char end_of_file_mark = 26;  // Ctrl-Z

    int peek();
    void take() { ++pos_; }
    bool refill();
    void take_line_feed_after_cr();
    void spill(const char* from, std::size_t count);
    void start_copy_afresh();
    void hold_copy_still();
    LineView copy_view();

    common::Handle handle_;
    std::size_t capacity_;
    char* buffer_;
    RunMarks marks_;
    MatchStart match_start_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool ended_ = false;
    void (*expiry_hook_)(void*) = nullptr;
    void* expiry_context_ = nullptr;
    void views_expire() {
        if (expiry_hook_) expiry_hook_(expiry_context_);
    }

    // Holds a line that crosses a refill or had NULs taken out of it. It
    // grows in steps, in place where it can, so that a line as long as a
    // text can be needs little more room than itself; the string space may
    // move it while no view lies in it.
    char* spill_ = nullptr;
    std::size_t spill_size_ = 0;
    std::size_t spill_capacity_ = 0;
};

}  // namespace wox
