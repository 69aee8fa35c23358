// Reads the tree index front to back, as items (for its header) and as
// whole lines (for the drawing).
//
// The first Ctrl-Z ends the file, NUL bytes are dropped wherever they
// stand, and a line ends at a CR that does not directly follow an LF of the
// line itself. Lines come back as views that stay valid until the next
// call of the reader, so the drawing is scanned without copying it.
#pragma once

#include <cstddef>

#include "common/platform.h"
#include "common/scan.h"
#include "common/text.h"

namespace wox {

struct LineView {
    const char* data;
    std::size_t size;
};

class IndexReader {
public:
    // Reads from an open handle through `buffer`, which the caller owns.
    IndexReader(common::Handle handle, char* buffer, std::size_t capacity);
    ~IndexReader();
    IndexReader(const IndexReader&) = delete;
    IndexReader& operator=(const IndexReader&) = delete;

    common::Text read_item(common::Site site = common::Site::here());

    LineView read_line(common::Site site = common::Site::here()) {
        LineView line;
        return plain_line(line) ? line : read_any_line(site);
    }

    // True when nothing is left before the end; takes nothing.
    bool at_end() {
        if (pos_ < len_ && buffer_[pos_] != 0 && buffer_[pos_] != end_of_file_mark) return false;
        return peek() < 0;
    }

private:
    static constexpr char end_of_file_mark = 26;  // Ctrl-Z

    // The common case, quickly: a line that lies whole in the buffer and
    // ends with CR LF, with no NUL, LF or Ctrl-Z in it.
    bool plain_line(LineView& line) {
        const char* p = buffer_ + pos_;
        std::size_t rest = len_ - pos_;
        std::size_t at = common::find_below(p, rest, end_of_file_mark + 1);
        if (at + 1 >= rest || p[at] != '\r' || p[at + 1] != '\n') return false;
        line = LineView{p, at};
        pos_ += at + 2;
        return true;
    }

    LineView read_any_line(common::Site site);
    int peek();
    void take() { ++pos_; }
    bool refill();
    void take_line_feed_after_cr();
    void spill(const char* from, std::size_t count);

    common::Handle handle_;
    char* buffer_;
    std::size_t capacity_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool ended_ = false;

    // Holds a line that crosses a refill or had NULs taken out of it.
    char* spill_ = nullptr;
    std::size_t spill_size_ = 0;
    std::size_t spill_capacity_ = 0;
};

}  // namespace wox
