#include "wox/ancestry.h"

#include "common/string_space.h"
#include "wox/run_lines.h"

namespace wox {

Ancestry::~Ancestry() {
    while (depth_ > 0) pop();
    common::string_space().resize_far_table(reinterpret_cast<char*>(entries_), 0, 0);
}

void Ancestry::forget(const Entry& e) {
    if (e.settled) common::string_space().release(const_cast<char*>(e.data));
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
    for (std::size_t i = kept; i < below; ++i) forget(entries_[i]);
    __builtin_memmove(entries_ + kept, entries_ + below, (depth_ - below) * sizeof(Entry));
    depth_ -= below - kept;
}

// Settled lines lie below borrowed ones, so the borrowed run is on top.
void Ancestry::settle() {
    auto& space = common::string_space();
    std::size_t first = depth_;
    while (first > 0 && !entries_[first - 1].settled) --first;
    for (std::size_t i = first; i < depth_; ++i) {
        Entry& e = entries_[i];
        LineView line{e.data, e.size};
        char* copy = reader_ ? reader_->give_up_copy(line) : nullptr;
        if (copy) {
            copy = space.resize(copy, e.size, e.size);  // shrinks in place
        } else {
            copy = space.allocate(e.size);
            if (e.size) __builtin_memcpy(copy, e.data, e.size);
        }
        e.data = copy;
        e.settled = true;
        space.set_owner(copy, const_cast<char**>(&e.data));
    }
}

// The table grows by doubling, at the far end of the string space, where
// it leaves no hole for the lines; it only gets as long as the tree is
// deep.
void Ancestry::grow_entries() {
    std::size_t grown = entry_capacity_ ? entry_capacity_ * 2 : 16;
    entries_ = reinterpret_cast<Entry*>(common::string_space().resize_far_table(
        reinterpret_cast<char*>(entries_), grown * sizeof(Entry), depth_ * sizeof(Entry)));
    entry_capacity_ = grown;
    own_copies();
}

// Each copy's owner is its entry, wherever the table now lies.
void Ancestry::own_copies() {
    for (std::size_t i = 0; i < depth_; ++i)
        if (entries_[i].settled)
            common::string_space().set_owner(const_cast<char*>(entries_[i].data),
                                             const_cast<char**>(&entries_[i].data));
}

void Ancestry::hold_still() {
    for (std::size_t i = 0; i < depth_; ++i)
        if (entries_[i].settled)
            common::string_space().set_owner(const_cast<char*>(entries_[i].data), nullptr);
}

}  // namespace wox
