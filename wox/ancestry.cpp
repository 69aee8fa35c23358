#include "wox/ancestry.h"

#include "common/poison.h"
#include "common/string_space.h"
#include "common/text.h"
#include "wox/run_lines.h"

namespace wox {

namespace {

// The block grows by this much at least, in place, so that a line read a
// buffer at a time is not copied once for each buffer.
constexpr std::size_t growth_step = 512;

}  // namespace

Ancestry::~Ancestry() { common::string_space().release(block_); }

Ancestry::Opened::Opened(Ancestry& ancestry) : ancestry_(ancestry) {
    if (ancestry_.opened_++ == 0 && ancestry_.block_) common::unpoison(ancestry_.block_, ancestry_.capacity_);
}

Ancestry::Opened::~Opened() {
    Ancestry& a = ancestry_;
    if (--a.opened_ > 0 || !a.block_) return;
    std::size_t used = a.kept_bytes_ + a.line_size_;
    common::poison(a.block_ + used, a.capacity_ - a.depth_ * sizeof(Entry) - used);
}

void Ancestry::make_room(std::size_t bytes, std::size_t entries) {
    std::size_t need = kept_bytes_ + line_size_ + bytes + (depth_ + entries) * sizeof(Entry);
    if (need <= capacity_) return;
    // A step at a time, but never past what the kept lines and a longest
    // line being read on top of them can take: a long line needs its room
    // once, and no more.
    std::size_t grown = (need + growth_step - 1) / growth_step * growth_step;
    std::size_t most = kept_bytes_ + common::Text::longest + depth_ * sizeof(Entry);
    if (grown > most) grown = most > need ? most : need;
    grown = (grown + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    block_ = common::string_space().resize(block_, grown, capacity_);
    // The entries move up to the new end.
    std::size_t table = depth_ * sizeof(Entry);
    if (table) __builtin_memmove(block_ + grown - table, block_ + capacity_ - table, table);
    capacity_ = grown;
}

void Ancestry::push(std::size_t at, std::size_t size, std::size_t column) {
    entry(depth_++) = Entry{static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(size),
                            static_cast<std::uint16_t>(column)};
}

void Ancestry::pop() {
    Opened opened(*this);
    --depth_;
    kept_bytes_ = depth_ ? entry(depth_ - 1).at + entry(depth_ - 1).size : 0;
}

// Room a long line left behind goes back to the string space once it is
// worth more than a few steps of growth, for the texts made after it.
void Ancestry::start_line() {
    Opened opened(*this);
    line_size_ = 0;
    std::size_t table = depth_ * sizeof(Entry), used = kept_bytes_ + table;
    if (capacity_ - used <= 8 * growth_step) return;
    std::size_t kept = (used + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    if (table) __builtin_memmove(block_ + kept - table, block_ + capacity_ - table, table);
    block_ = common::string_space().resize(block_, kept, kept);
    capacity_ = kept;
}

void Ancestry::add_to_line(const char* bytes, std::size_t count) {
    Opened opened(*this);
    if (line_size_ + count > common::Text::longest) count = common::Text::longest - line_size_;
    if (count == 0) return;
    make_room(count, 0);
    __builtin_memcpy(block_ + kept_bytes_ + line_size_, bytes, count);
    line_size_ += count;
}

void Ancestry::keep_line_being_read(std::size_t column) {
    Opened opened(*this);
    std::size_t was_at = kept_bytes_, size = line_size_;
    line_size_ = 0;
    drop_for(column);
    make_room(size, 1);  // the bytes are in the block already
    __builtin_memmove(block_ + kept_bytes_, block_ + was_at, size);
    push(kept_bytes_, size, column);
    kept_bytes_ += size;
}

void Ancestry::keep(LineView line, std::size_t column) {
    Opened opened(*this);
    line_size_ = 0;
    drop_for(column);
    make_room(line.size, 1);
    __builtin_memcpy(block_ + kept_bytes_, line.data, line.size);
    push(kept_bytes_, line.size, column);
    kept_bytes_ += line.size;
}

// Only a line with a smaller column than every later line of the run can
// still be a parent after it. Those are found from the run's end backwards,
// their entries made in that order with where they stand in the run; then
// turned round, moved down onto what the run leaves of the chain below, and
// their bytes copied in.
void Ancestry::keep_run(const PlainRun& run) {
    Opened opened(*this);
    line_size_ = 0;
    std::size_t below = depth_;
    std::size_t lowest = static_cast<std::size_t>(-1);
    visit_lowering_lines_backwards(run, [&](LineView line, std::size_t column) {
        make_room(0, 1);
        push(static_cast<std::size_t>(line.data - run.lines.data), line.size, column);
        lowest = column;
        return lowest > root_column;
    });
    for (std::size_t i = below, j = depth_; i + 1 < j; ++i, --j) {
        Entry swapped = entry(i);
        entry(i) = entry(j - 1);
        entry(j - 1) = swapped;
    }

    std::size_t kept = lowest <= root_column ? 0 : below;
    while (kept > 0 && entry(kept - 1).column >= lowest) --kept;
    std::size_t added = depth_ - below;
    for (std::size_t i = 0; i < added; ++i) entry(kept + i) = entry(below + i);
    depth_ = kept + added;
    kept_bytes_ = kept ? entry(kept - 1).at + entry(kept - 1).size : 0;
    copy_in(kept, run.lines.data);
}

// The entries from `from_entry` on say where their lines stand in `base`;
// their bytes come in on top of the kept ones.
void Ancestry::copy_in(std::size_t from_entry, const char* base) {
    std::size_t bytes = 0;
    for (std::size_t i = from_entry; i < depth_; ++i) bytes += entry(i).size;
    make_room(bytes, 0);
    for (std::size_t i = from_entry; i < depth_; ++i) {
        Entry& e = entry(i);
        __builtin_memcpy(block_ + kept_bytes_, base + e.at, e.size);
        e.at = static_cast<std::uint32_t>(kept_bytes_);
        kept_bytes_ += e.size;
    }
}

}  // namespace wox
