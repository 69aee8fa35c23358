#include "common/string_space.h"

#include "common/failure.h"

namespace common {

// Sizes are whole grains, so the lowest bit of the size is free to say
// whether the block is in use.
struct StringSpace::Header {
    std::size_t size_and_used;  // whole block, header included
    char** owner;               // null: the block stays where it is

    std::size_t size() const { return size_and_used & ~std::size_t{1}; }
    bool used() const { return (size_and_used & 1) != 0; }
    void set(std::size_t size, bool used) { size_and_used = size | (used ? 1 : 0); }
};

namespace {

constexpr std::size_t grain = 8;

constexpr std::size_t round_up(std::size_t n) { return (n + grain - 1) / grain * grain; }

// Room for the size and the owner, keeping blocks on the grain.
constexpr std::size_t header_size = round_up(2 * sizeof(void*));

constexpr std::size_t block_size(std::size_t n) { return header_size + round_up(n == 0 ? 1 : n); }

char* data_of(void* header) { return static_cast<char*>(header) + header_size; }

}  // namespace

StringSpace::Header* StringSpace::header_of(char* block) {
    return reinterpret_cast<Header*>(block - header_size);
}

StringSpace::Header* StringSpace::next(Header* h) {
    return reinterpret_cast<Header*>(reinterpret_cast<char*>(h) + h->size());
}

void StringSpace::reset(void* base, std::size_t size) {
    static_assert(sizeof(Header) <= header_size);
    auto* start = static_cast<char*>(base);
    auto misalign = reinterpret_cast<std::uintptr_t>(start) % grain;
    if (misalign) {
        start += grain - misalign;
        size -= grain - misalign;
    }
    first_ = top_ = reinterpret_cast<Header*>(start);
    limit_ = end_ = start + size / grain * grain;
}

void StringSpace::merge_free_after(Header* h) {
    while (next(h) != top_ && !next(h)->used()) h->set(h->size() + next(h)->size(), h->used());
}

// What a block holds beyond `need` becomes a free block of its own when it
// is worth a header.
void StringSpace::split(Header* h, std::size_t need) {
    if (h->size() - need < header_size + grain) return;
    auto* rest = reinterpret_cast<Header*>(reinterpret_cast<char*>(h) + need);
    rest->set(h->size() - need, false);
    rest->owner = nullptr;
    h->set(need, h->used());
}

// First fit among the freed blocks, merging free neighbours on the way.
char* StringSpace::first_fit(std::size_t need) {
    for (Header* h = first_; h != top_; h = next(h)) {
        if (h->used()) continue;
        merge_free_after(h);
        if (next(h) == top_) {  // a free run at the top gives its room back
            top_ = h;
            break;
        }
        if (h->size() >= need) {
            split(h, need);
            h->set(h->size(), true);
            h->owner = nullptr;
            return data_of(h);
        }
    }
    return nullptr;
}

char* StringSpace::take_top(std::size_t need) {
    if (static_cast<std::size_t>(limit_ - reinterpret_cast<char*>(top_)) < need) return nullptr;
    Header* h = top_;
    h->set(need, true);
    h->owner = nullptr;
    top_ = next(h);
    return data_of(h);
}

// Owned blocks slide down over every hole below them; a hole below a block
// that stays becomes one free block.
void StringSpace::compact() {
    char* write = reinterpret_cast<char*>(first_);
    for (Header* h = first_; h != top_;) {
        Header* following = next(h);
        std::size_t size = h->size();
        if (h->used() && h->owner) {
            if (reinterpret_cast<char*>(h) != write) {
                __builtin_memmove(write, h, size);
                auto* moved = reinterpret_cast<Header*>(write);
                *moved->owner = data_of(moved);
            }
            write += size;
        } else if (h->used()) {
            if (reinterpret_cast<char*>(h) != write) {
                auto* hole = reinterpret_cast<Header*>(write);
                hole->set(static_cast<std::size_t>(reinterpret_cast<char*>(h) - write), false);
                hole->owner = nullptr;
            }
            write = reinterpret_cast<char*>(h) + size;
        }
        h = following;
    }
    top_ = reinterpret_cast<Header*>(write);
}

char* StringSpace::allocate(std::size_t n, Site site) {
    std::size_t need = block_size(n);
    if (char* block = first_fit(need)) return block;
    if (char* block = take_top(need)) return block;
    compact();
    if (char* block = take_top(need)) return block;
    fail(Failure::out_of_string_space, site);
}

char* StringSpace::allocate_last(std::size_t n, Site site) {
    std::size_t need = block_size(n);
    if (char* block = take_top(need)) return block;
    compact();
    if (char* block = take_top(need)) return block;
    fail(Failure::out_of_string_space, site);
}

char* StringSpace::resize(char* block, std::size_t n, std::size_t keep, Site site) {
    if (!block) return allocate(n, site);
    std::size_t need = block_size(n);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Header* h = header_of(block);
        merge_free_after(h);
        bool room = next(h) == top_ ? static_cast<std::size_t>(limit_ - reinterpret_cast<char*>(h)) >= need
                                    : h->size() >= need;
        if (room) {
            if (next(h) == top_) {
                h->set(need, true);
                top_ = next(h);
            } else {
                split(h, need);
            }
            return block;
        }
        // Sliding the owned blocks down may leave this one room above it.
        if (!h->owner) break;
        char** owner = h->owner;
        compact();
        block = *owner;
    }
    char** owner = header_of(block)->owner;
    header_of(block)->owner = nullptr;  // held still while it is copied
    char* moved = allocate(n, site);
    if (keep) __builtin_memcpy(moved, block, keep);
    release(block);
    if (owner) {
        *owner = moved;
        header_of(moved)->owner = owner;
    }
    return moved;
}

char* StringSpace::resize_far_table(char* table, std::size_t n, std::size_t keep, Site site) {
    if (n == 0) {
        limit_ = end_;
        return nullptr;
    }
    std::size_t need = round_up(n);
    if (static_cast<std::size_t>(end_ - reinterpret_cast<char*>(top_)) < need) compact();
    if (static_cast<std::size_t>(end_ - reinterpret_cast<char*>(top_)) < need)
        fail(Failure::out_of_string_space, site);
    char* start = end_ - need;
    if (table && keep && start != table) __builtin_memmove(start, table, keep);
    limit_ = start;
    return start;
}

void StringSpace::set_owner(char* block, char** owner) {
    if (block) header_of(block)->owner = owner;
}

void StringSpace::release(char* block) {
    if (!block) return;
    Header* h = header_of(block);
    h->set(h->size(), false);
    h->owner = nullptr;
    if (next(h) == top_) top_ = h;
}

StringSpace& string_space() {
    static StringSpace space;
    return space;
}

}  // namespace common
