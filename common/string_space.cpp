#include "common/string_space.h"

#include "common/failure.h"

namespace common {

struct StringSpace::Header {
    std::size_t size;  // whole block, header included
    bool used;
};

namespace {

constexpr std::size_t grain = 8;

constexpr std::size_t round_up(std::size_t n) { return (n + grain - 1) / grain * grain; }

// Room for the size and the used flag, keeping blocks on the grain.
constexpr std::size_t header_size = round_up(2 * sizeof(std::size_t));

}  // namespace

void StringSpace::reset(void* base, std::size_t size) {
    auto* start = static_cast<char*>(base);
    auto misalign = reinterpret_cast<std::uintptr_t>(start) % grain;
    if (misalign) {
        start += grain - misalign;
        size -= grain - misalign;
    }
    first_ = top_ = reinterpret_cast<Header*>(start);
    limit_ = start + size / grain * grain;
    in_use_ = 0;
}

StringSpace::Header* StringSpace::next(Header* h) {
    return reinterpret_cast<Header*>(reinterpret_cast<char*>(h) + h->size);
}

void StringSpace::merge_free_after(Header* h) {
    while (next(h) != top_ && !next(h)->used) h->size += next(h)->size;
}

// What a block holds beyond `need` becomes a free block of its own when it
// is worth a header.
void StringSpace::split(Header* h, std::size_t need) {
    if (h->size - need < header_size + grain) return;
    auto* rest = reinterpret_cast<Header*>(reinterpret_cast<char*>(h) + need);
    rest->size = h->size - need;
    rest->used = false;
    h->size = need;
}

char* StringSpace::allocate(std::size_t n, Site site) {
    static_assert(sizeof(Header) <= header_size);
    std::size_t need = header_size + round_up(n == 0 ? 1 : n);

    // First fit among the freed blocks, merging free neighbours on the way.
    for (Header* h = first_; h != top_; h = next(h)) {
        if (h->used) continue;
        merge_free_after(h);
        if (next(h) == top_) {  // a free run at the top gives its room back
            top_ = h;
            break;
        }
        if (h->size >= need) {
            split(h, need);
            h->used = true;
            in_use_ += h->size;
            return reinterpret_cast<char*>(h) + header_size;
        }
    }

    if (static_cast<std::size_t>(limit_ - reinterpret_cast<char*>(top_)) < need)
        fail(Failure::out_of_string_space, site);
    Header* h = top_;
    h->size = need;
    h->used = true;
    top_ = next(h);
    in_use_ += need;
    return reinterpret_cast<char*>(h) + header_size;
}

char* StringSpace::resize(char* block, std::size_t n, std::size_t keep, Site site) {
    if (!block) return allocate(n, site);
    auto* h = reinterpret_cast<Header*>(block - header_size);
    std::size_t need = header_size + round_up(n == 0 ? 1 : n);
    in_use_ -= h->size;
    merge_free_after(h);
    if (next(h) == top_) {
        // The last block reaches as far as the pool does.
        if (static_cast<std::size_t>(limit_ - reinterpret_cast<char*>(h)) >= need) {
            h->size = need;
            top_ = next(h);
            in_use_ += need;
            return block;
        }
    } else if (h->size >= need) {
        split(h, need);
        in_use_ += h->size;
        return block;
    }
    in_use_ += h->size;
    char* moved = allocate(n, site);
    if (keep) __builtin_memcpy(moved, block, keep);
    release(block);
    return moved;
}

void StringSpace::release(char* block) {
    if (!block) return;
    auto* h = reinterpret_cast<Header*>(block - header_size);
    h->used = false;
    in_use_ -= h->size;
    if (reinterpret_cast<char*>(h) + h->size == reinterpret_cast<char*>(top_)) top_ = h;
}

StringSpace& string_space() {
    static StringSpace space;
    return space;
}

}  // namespace common
