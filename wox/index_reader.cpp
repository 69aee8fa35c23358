#include "wox/index_reader.h"

#include "common/frame.h"
#include "common/string_space.h"
#include "common/text.h"
#include "wox/scan.h"

namespace wox {

using common::Failure;
using common::Site;

namespace {

constexpr bool is_special(unsigned char c) { return c == 0 || c == '\n' || c == '\r' || c == 26; }

// The position of the first NUL, LF, CR or Ctrl-Z in [from, to), or `to`.
std::size_t find_special(const char* p, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        i += find_below(p + i, to - i, 27);
        if (i == to || is_special(static_cast<unsigned char>(p[i]))) return i;
    }
    return to;
}

// The bytes read begin on a cache line where the scans load many at a
// time, so that no load straddles two lines; the byte before them is the
// room to put a CR back.
#if defined(__SSE2__)
constexpr std::size_t data_alignment = 64;
#else
constexpr std::size_t data_alignment = 1;
#endif

char* before_aligned(char* storage) {
    auto first = reinterpret_cast<std::uintptr_t>(storage) + 1;
    auto aligned = (first + data_alignment - 1) / data_alignment * data_alignment;
    return storage + (aligned - first);
}

// Room for the marks of a whole block.
std::uint64_t* mark_words(std::size_t block) {
    std::size_t words = block / marks_per_word + 1;
    return reinterpret_cast<std::uint64_t*>(common::string_space().allocate(words * sizeof(std::uint64_t)));
}

}  // namespace

IndexReader::IndexReader(common::Handle handle, std::size_t block, LineView wanted, Ancestors ancestors,
                         std::uint64_t offset)
    : handle_(handle),
      capacity_(block),
      storage_(common::string_space().allocate(block + data_alignment)),
      buffer_(before_aligned(storage_)),
      marks_{mark_words(block), mark_words(block)},
      wanted_{wanted.data, wanted.size},
      before_buffer_(offset),
      ancestors_(ancestors) {}

IndexReader::~IndexReader() {
    auto& space = common::string_space();
    space.release(reinterpret_cast<char*>(marks_.hyphens));
    space.release(reinterpret_cast<char*>(marks_.returns));
    space.release(storage_);
}

// The line read last joins the ancestry before anything can overwrite it.
void IndexReader::keep_last_line() {
    if (!last_waits_) return;
    last_waits_ = false;
    if (ancestors_ == Ancestors::not_needed) return;
    if (last_.copied) {
        ancestry_.keep_line_being_read(last_.column);
    } else {
        ancestry_.keep(last_.text, last_.column);
    }
}

bool IndexReader::refill() {
    if (ended_) return false;
    keep_last_line();
    common::IoResult r = common::platform().read(handle_, buffer_ + 1, capacity_);
    if (!r.ok) common::fail(r.failure);
    before_buffer_ += len_ - 1;
    pos_ = 1;
    len_ = 1 + r.value;
    if (r.value == 0) ended_ = true;
    return r.value > 0;
}

void IndexReader::end_here() {
    ended_ = true;
    before_buffer_ += pos_ - 1;
    pos_ = len_ = 1;
}

bool IndexReader::pass_plain_run() {
    keep_last_line();
    std::size_t start = pos_;
    // The byte before the run is not looked at, so an LF first in it would
    // pass unseen; that LF belongs to the line it starts.
    if (len_ - pos_ < 3 || buffer_[pos_] == '\n') return false;
    std::size_t stop = find_run_break(buffer_, pos_, len_ - 2, len_, wanted_);
    std::size_t last_lf = find_last_byte(buffer_ + start, stop + 1 - start, '\n');
    if (last_lf == stop + 1 - start) return false;
    pos_ = start + last_lf + 1;
    if (ancestors_ == Ancestors::kept)
        ancestry_.keep_run(PlainRun{LineView{buffer_ + start, pos_ - start}, marks_});
    return true;
}

int IndexReader::peek() {
    for (;;) {
        if (pos_ == len_ && !refill()) return -1;
        char c = buffer_[pos_];
        if (c == end_of_file_mark) {
            end_here();
            return -1;
        }
        if (c != 0) return static_cast<unsigned char>(c);
        take();
    }
}

void IndexReader::take_line_feed_after_cr() {
    if (peek() == '\n') take();
}

LineView IndexReader::read_item(Site site) {
    keep_last_line();
    while (peek() == ' ') take();
    if (peek() < 0) common::fail(Failure::input_past_end_of_file, site);

    ancestry_.start_line();
    auto keep = [this](int c) { ancestry_.add_to_line(static_cast<char>(c)); };

    if (peek() == '"') {
        take();
        for (int c; (c = peek()) >= 0 && c != '"'; take()) keep(c);
        if (peek() == '"') take();
        while (peek() == ' ') take();
        if (peek() == ',') {
            take();
        } else if (peek() == '\r') {
            // Only with an LF after it: a CR alone begins what follows.
            take();
            if (peek() == '\n') {
                take();
            } else {
                put_back_cr();
            }
        }
        return ancestry_.line_being_read();
    }

    while (peek() == '\t') take();
    bool after_lf = false;
    for (int c; (c = peek()) >= 0;) {
        take();
        if (c == ',') break;
        if (c == '\r' && !after_lf) {
            take_line_feed_after_cr();
            break;
        }
        after_lf = c == '\n';
        if (c == '\n' || c == '\r') continue;
        keep(c);
    }
    LineView item = ancestry_.line_being_read();
    while (item.size > 0 && item.data[item.size - 1] == ' ') --item.size;
    return item;
}

// Any line, not only a plain one: it may cross a refill, hold NULs or
// inner LFs, or end at the end of the file or at a Ctrl-Z. It is copied
// into the ancestry's line being read when it cannot stay in the buffer.
IndexLine IndexReader::read_line(Site site) {
    keep_last_line();
    if (peek() < 0) common::fail(Failure::input_past_end_of_file, site);

    ancestry_.start_line();
    bool copied = false;
    bool after_lf = false;  // the previous character was an LF of the line
    std::size_t start = pos_;
    LineView line{nullptr, 0};
    for (;;) {
        if (pos_ == len_) {
            ancestry_.add_to_line(buffer_ + start, pos_ - start);
            copied = true;
            if (!refill()) break;
            start = pos_;
            continue;
        }
        std::size_t at = find_special(buffer_, pos_, len_);
        if (at != pos_) after_lf = false;
        pos_ = at;
        if (at == len_) continue;

        char c = buffer_[at];
        if (c == '\r' && !after_lf) {
            line = LineView{buffer_ + start, at - start};
            take();
            // The LF that may follow, past any NULs, which are dropped, can
            // take a refill, which the line must not lie in.
            while (pos_ < len_ && buffer_[pos_] == 0) take();
            if (copied || pos_ == len_) {
                ancestry_.add_to_line(line.data, line.size);
                copied = true;
            }
            take_line_feed_after_cr();
            break;
        }
        if (c == 0 || c == end_of_file_mark) {
            ancestry_.add_to_line(buffer_ + start, at - start);
            copied = true;
            if (c == end_of_file_mark) {
                end_here();
                break;
            }
            take();
            start = pos_;
            continue;
        }
        after_lf = c == '\n';  // an LF, or a CR kept because an LF led it
        take();
    }
    if (copied) line = ancestry_.line_being_read();
    if (line.size > common::Text::longest) line.size = common::Text::longest;

    std::size_t column = marker_column(line);
    last_ = LastLine{line, column, copied};
    last_waits_ = true;
    return IndexLine{line, column, find_byte(line.data, line.size, wanted_.data[0])};
}

}  // namespace wox
