/*
 * Holds a set of distinct names, each of which can later be given a path. One block has the bytes
 * of names and paths, a second the entries in the order they were added, and a third a hash table
 * of entry numbers. Entries refer to their bytes by offset, because a block moves when it grows.
 * add() fills all three, find() goes from hash to entry number, and resolve() attaches the path.
 */
#include "wox/candidate_set.h"

#include "common/frame.h"
#include "common/string_space.h"

namespace wox {

namespace {

// A block of the string space twice as large (at least `least`), holding
// what the old one held.
char* regrow(char* old, std::size_t used, std::size_t& capacity, std::size_t least) {
    // With a capacity of 256 and 600 bytes needed, this tries 512 and settles on 1024.
    std::size_t grown = capacity ? capacity * 2 : 256;
    while (grown < least) grown *= 2;
    // Old and new block exist side by side until the copy is done, so growing needs room for both.
    char* bigger = common::string_space().allocate(grown);
    if (used) __builtin_memcpy(bigger, old, used);
    common::string_space().release(old);
    capacity = grown;
    return bigger;
}

std::uint32_t hash_of(const char* data, std::size_t size) {
    std::uint32_t hash = CandidateSet::hash_start;
    for (std::size_t i = 0; i < size; ++i) hash = CandidateSet::hash_step(hash, data[i]);
    return hash;
}

}  // namespace

CandidateSet::~CandidateSet() {
    auto& space = common::string_space();
    space.release(bytes_);
    space.release(reinterpret_cast<char*>(slots_));
    space.release(reinterpret_cast<char*>(entries_));
}

// The data must lie outside bytes_: growing releases the old block before the copy below.
std::uint32_t CandidateSet::store(const char* data, std::size_t size) {
    // Offsets and sizes are 32 bits wide; the string space is far smaller.
    if (bytes_used_ + size > 0xFFFFFFF0u) common::fail(common::Failure::out_of_string_space);
    if (bytes_used_ + size > byte_capacity_)
        bytes_ = regrow(bytes_, bytes_used_, byte_capacity_, bytes_used_ + size);
    if (size) __builtin_memcpy(bytes_ + bytes_used_, data, size);
    auto offset = static_cast<std::uint32_t>(bytes_used_);
    bytes_used_ += size;
    return offset;
}

// Probes slot by slot, wrapping at the end; the mask works because the slot count is a power of
// two. add() keeps at least half the slots empty, so the search comes to an end. The hash must be
// made as hash_of() makes it.
long CandidateSet::find(const char* data, std::size_t size, std::uint32_t hash) const {
    if (slot_count_ == 0) return -1;
    for (std::size_t s = hash & (slot_count_ - 1);; s = (s + 1) & (slot_count_ - 1)) {
        std::uint32_t e = slots_[s];
        if (e == empty_slot) return -1;
        const Entry& entry = entries_[e];
        if (entry.hash == hash && entry.name_size == size &&
            __builtin_memcmp(bytes_ + entry.name_offset, data, size) == 0)
            return e;
    }
}

void CandidateSet::insert_slot(std::uint32_t entry) {
    std::size_t s = entries_[entry].hash & (slot_count_ - 1);
    while (slots_[s] != empty_slot) s = (s + 1) & (slot_count_ - 1);
    slots_[s] = entry;
}

void CandidateSet::grow_slots() {
    auto& space = common::string_space();
    // The old table can go first, since the entries keep their hashes and the slots are rebuilt
    // from them.
    space.release(reinterpret_cast<char*>(slots_));
    slot_count_ = slot_count_ ? slot_count_ * 2 : 64;
    slots_ = reinterpret_cast<std::uint32_t*>(space.allocate(slot_count_ * sizeof(std::uint32_t)));
    for (std::size_t s = 0; s < slot_count_; ++s) slots_[s] = empty_slot;
    for (std::size_t e = 0; e < count_; ++e) insert_slot(static_cast<std::uint32_t>(e));
}

void CandidateSet::add(LineView name) {
    std::uint32_t hash = hash_of(name.data, name.size);
    if (find(name.data, name.size, hash) >= 0) return;
    if (count_ == entry_capacity_) {
        std::size_t bytes = entry_capacity_ * sizeof(Entry);
        entries_ = reinterpret_cast<Entry*>(regrow(reinterpret_cast<char*>(entries_), count_ * sizeof(Entry),
                                                   bytes, (count_ + 1) * sizeof(Entry)));
        entry_capacity_ = bytes / sizeof(Entry);
    }
    entries_[count_] = Entry{
        store(name.data, name.size), static_cast<std::uint32_t>(name.size), hash, 0, 0, unresolved_mark};
    ++count_;
    ++unresolved_;
    // The new entry is already counted, so grow_slots() inserts it with the rest. The 33rd name
    // takes 64 slots to 128.
    if (2 * count_ > slot_count_)
        grow_slots();
    else
        insert_slot(static_cast<std::uint32_t>(count_ - 1));
}

bool CandidateSet::meet(long entry, std::uint32_t line) {
    Entry& e = entries_[entry];
    if (e.met_in == line + 1) return false;
    e.met_in = line + 1;
    return true;
}

// Call once for each entry, as every call lowers the unresolved count.
void CandidateSet::resolve(long entry, const common::Text& path) {
    std::uint32_t offset = store(path.data(), path.length());
    Entry& e = entries_[entry];
    e.path_offset = offset;
    e.path_size = static_cast<std::uint32_t>(path.length());
    --unresolved_;
}

// The view holds until an add() or resolve() moves the bytes.
LineView CandidateSet::name(std::size_t entry) const {
    return LineView{bytes_ + entries_[entry].name_offset, entries_[entry].name_size};
}

LineView CandidateSet::path(std::size_t entry) const {
    const Entry& e = entries_[entry];
    if (e.path_size == unresolved_mark) return LineView{bytes_, 0};
    return LineView{bytes_ + e.path_offset, e.path_size};
}

}  // namespace wox
