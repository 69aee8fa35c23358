#include "wox/index_reader.h"

#include "common/frame.h"
#include "common/string_space.h"
#include "wox/scan.h"

namespace wox {

using common::Failure;
using common::Site;
using common::Text;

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

// Room for the marks of a whole block.
std::uint64_t* mark_words(std::size_t block) {
    std::size_t words = block / marks_per_word + 1;
    return reinterpret_cast<std::uint64_t*>(common::string_space().allocate(words * sizeof(std::uint64_t)));
}

}  // namespace

IndexReader::IndexReader(common::Handle handle, std::size_t block, LineView wanted)
    : handle_(handle),
      capacity_(block),
      buffer_(common::string_space().allocate(block)),
      marks_{mark_words(block), mark_words(block)},
      match_start_{wanted.data[0], wanted.size > 1 ? wanted.data[1] : '\0', wanted.size > 1} {}

IndexReader::~IndexReader() {
    auto& space = common::string_space();
    space.release(spill_);
    space.release(reinterpret_cast<char*>(marks_.hyphens));
    space.release(reinterpret_cast<char*>(marks_.returns));
    space.release(buffer_);
}

bool IndexReader::refill() {
    if (ended_) return false;
    views_expire();
    common::IoResult r = common::platform().read(handle_, buffer_, capacity_);
    if (!r.ok) common::fail(r.failure);
    pos_ = 0;
    len_ = r.value;
    if (len_ == 0) ended_ = true;
    return len_ > 0;
}

PlainRun IndexReader::take_plain_run() {
    std::size_t start = pos_;
    PlainRun run{LineView{buffer_ + start, 0}, marks_};
    // The byte before the run is not looked at, so an LF first in it would
    // pass unseen; that LF belongs to the line it starts.
    if (len_ - pos_ < 3 || buffer_[pos_] == '\n') return run;
    std::size_t stop = find_run_break(buffer_, pos_, len_ - 2, match_start_);
    std::size_t last_lf = find_last_byte(buffer_ + start, stop + 1 - start, '\n');
    if (last_lf == stop + 1 - start) return run;
    pos_ = start + last_lf + 1;
    run.lines.size = pos_ - start;
    return run;
}

int IndexReader::peek() {
    for (;;) {
        if (pos_ == len_ && !refill()) return -1;
        char c = buffer_[pos_];
        if (c == end_of_file_mark) {
            ended_ = true;
            pos_ = len_ = 0;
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
    while (peek() == ' ') take();
    if (peek() < 0) common::fail(Failure::input_past_end_of_file, site);

    views_expire();
    start_copy_afresh();
    spill_size_ = 0;
    auto keep = [this](int c) {
        char ch = static_cast<char>(c);
        spill(&ch, 1);
    };

    if (peek() == '"') {
        take();
        for (int c; (c = peek()) >= 0 && c != '"'; take()) keep(c);
        if (peek() == '"') take();
        while (peek() == ' ') take();
        if (peek() == ',') {
            take();
        } else if (peek() == '\r') {
            take();
            take_line_feed_after_cr();
        }
        return copy_view();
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
    while (spill_size_ > 0 && spill_[spill_size_ - 1] == ' ') --spill_size_;
    return copy_view();
}

void IndexReader::spill(const char* from, std::size_t count) {
    if (spill_size_ + count > Text::longest) count = Text::longest - spill_size_;
    if (count == 0) return;
    if (spill_size_ + count > spill_capacity_) {
        constexpr std::size_t step = 512;
        std::size_t grown = (spill_size_ + count + step - 1) / step * step;
        if (grown > Text::longest) grown = Text::longest;
        auto& space = common::string_space();
        if (!spill_) {
            spill_ = space.allocate_last(grown);
            space.set_owner(spill_, &spill_);
        } else {
            spill_ = space.resize(spill_, grown, spill_size_);
        }
        spill_capacity_ = grown;
    }
    __builtin_memcpy(spill_ + spill_size_, from, count);
    spill_size_ += count;
}

// No view lies in the copy any more, so it starts again, after every other
// block: nothing is allocated while a line is read, so it grows in place.
void IndexReader::start_copy_afresh() {
    common::string_space().release(spill_);
    spill_ = nullptr;
    spill_size_ = spill_capacity_ = 0;
}
void IndexReader::hold_copy_still() { common::string_space().set_owner(spill_, nullptr); }

LineView IndexReader::copy_view() {
    hold_copy_still();
    return LineView{spill_, spill_size_};
}

char* IndexReader::give_up_copy(LineView view) {
    if (!spill_ || view.data < spill_ || view.data >= spill_ + spill_capacity_) return nullptr;
    char* copy = spill_;
    spill_ = nullptr;
    spill_size_ = spill_capacity_ = 0;
    return copy;
}

// Any line, not only a plain one: it may cross a refill, hold NULs or
// inner LFs, or end at the end of the file or at a Ctrl-Z.
IndexLine IndexReader::read_line(Site site) {
    views_expire();
    start_copy_afresh();
    if (peek() < 0) common::fail(Failure::input_past_end_of_file, site);

    spill_size_ = 0;
    bool spilled = false;
    bool after_lf = false;  // the previous character was an LF of the line
    std::size_t start = pos_;
    LineView line{nullptr, 0};
    for (;;) {
        if (pos_ == len_) {
            spill(buffer_ + start, pos_ - start);
            spilled = true;
            if (!refill()) break;
            start = 0;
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
            // The LF that may follow can take a refill, which the view
            // must not lie in.
            if (spilled || pos_ == len_) {
                spill(line.data, line.size);
                line = LineView{spill_, spill_size_};
            }
            take_line_feed_after_cr();
            break;
        }
        if (c == 0 || c == end_of_file_mark) {
            spill(buffer_ + start, at - start);
            spilled = true;
            if (c == end_of_file_mark) {
                ended_ = true;
                pos_ = len_ = 0;
                break;
            }
            take();
            start = pos_;
            continue;
        }
        after_lf = c == '\n';  // an LF, or a CR kept because an LF led it
        take();
    }
    if (!line.data) line = LineView{spill_, spill_size_};
    if (line.data == spill_) hold_copy_still();
    if (line.size > Text::longest) line.size = Text::longest;

    std::size_t wanted = find_byte(line.data, line.size, match_start_.first);
    return IndexLine{line, marker_column(line), wanted};
}

}  // namespace wox
