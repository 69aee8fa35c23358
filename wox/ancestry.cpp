#include "wox/ancestry.h"

#include "common/string_space.h"
#include "wox/run_lines.h"

namespace wox {

Ancestry::~Ancestry() {
    common::string_space().release(reinterpret_cast<char*>(entries_));
    common::string_space().release(bytes_);
}

// Only a line with a smaller column than every later line of the run can
// still be a parent after it. Those are found from the run's end backwards
// and pushed in that order, then turned round and moved down onto what the
// run leaves of the chain below.
void Ancestry::keep_run(const PlainRun& run) {
    std::size_t below = depth_;
    std::size_t lowest = static_cast<std::size_t>(-1);
    visit_lines_backwards(run, [&](LineView line, std::size_t column) {
        if (column < lowest) {
            push(line, column);
            lowest = column;
        }
        return lowest > root_column;
    });
    for (std::size_t i = below, j = depth_; i + 1 < j; ++i, --j) {
        Entry swapped = entries_[i];
        entries_[i] = entries_[j - 1];
        entries_[j - 1] = swapped;
    }

    std::size_t kept = lowest <= root_column ? 0 : below;
    while (kept > 0 && entries_[kept - 1].column >= lowest) --kept;
    if (kept == below) return;
    if (entries_[kept].settled) bytes_used_ = entries_[kept].offset;
    __builtin_memmove(entries_ + kept, entries_ + below, (depth_ - below) * sizeof(Entry));
    depth_ -= below - kept;
}

// Settled lines lie below borrowed ones, so the borrowed run is on top.
void Ancestry::settle() {
    std::size_t first = depth_;
    while (first > 0 && !entries_[first - 1].settled) --first;
    for (std::size_t i = first; i < depth_; ++i) {
        Entry& e = entries_[i];
        reserve_bytes(bytes_used_ + e.size);
        if (e.size) __builtin_memcpy(bytes_ + bytes_used_, e.borrowed, e.size);
        e.offset = bytes_used_;
        e.settled = true;
        bytes_used_ += e.size;
    }
}

// Both grow by doubling; the chain only gets as long as the tree is deep.
void Ancestry::grow_entries() {
    auto& space = common::string_space();
    std::size_t grown = entry_capacity_ ? entry_capacity_ * 2 : 16;
    auto* bigger = reinterpret_cast<Entry*>(space.allocate(grown * sizeof(Entry)));
    if (depth_) __builtin_memcpy(bigger, entries_, depth_ * sizeof(Entry));
    space.release(reinterpret_cast<char*>(entries_));
    entries_ = bigger;
    entry_capacity_ = grown;
}

void Ancestry::reserve_bytes(std::size_t bytes) {
    if (bytes <= byte_capacity_) return;
    auto& space = common::string_space();
    std::size_t grown = byte_capacity_ ? byte_capacity_ * 2 : 512;
    while (grown < bytes) grown *= 2;
    char* bigger = space.allocate(grown);
    if (bytes_used_) __builtin_memcpy(bigger, bytes_, bytes_used_);
    space.release(bytes_);
    bytes_ = bigger;
    byte_capacity_ = grown;
}

}  // namespace wox
