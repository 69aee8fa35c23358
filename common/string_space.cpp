#include "common/string_space.h"

#include "common/failure.h"
#include "common/poison.h"

namespace common {

// Sizes are whole grains, so the lowest bit of the size is free to say
// whether the block is in use.
struct StringSpace::Header {
    std::size_t size_and_used;  // whole block, header included

    std::size_t size() const { return size_and_used & ~std::size_t{1}; }
    bool used() const { return (size_and_used & 1) != 0; }
    void set(std::size_t size, bool used) { size_and_used = size | (used ? 1 : 0); }
};

namespace {

constexpr std::size_t grain = 8;

constexpr std::size_t round_up(std::size_t n) { return (n + grain - 1) / grain * grain; }

// Room for the size, keeping blocks on the grain.
constexpr std::size_t header_size = round_up(sizeof(std::size_t));

constexpr std::size_t block_size(std::size_t n) { return header_size + round_up(n == 0 ? 1 : n); }

char* data_of(void* header) { return static_cast<char*>(header) + header_size; }

// Room that no block holds any more: whoever still looks into it is wrong,
// and the test and sanitizer builds make sure it shows.
void seal([[maybe_unused]] char* p, [[maybe_unused]] std::size_t n) {
#if defined(COMMON_POISON_ASAN)
    poison(p, n);
#elif defined(COMMON_POOL_CHECKS)
    __builtin_memset(p, 0xA5, n);
#endif
}

// Room about to be used again, for a header or a block's bytes.
void open_up(char* p, std::size_t n) { unpoison(p, n); }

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
    open_up(start, size);
    first_ = top_ = reinterpret_cast<Header*>(start);
    end_ = start + size / grain * grain;
}

void StringSpace::merge_free_after(Header* h) {
    while (next(h) != top_ && !next(h)->used()) h->set(h->size() + next(h)->size(), h->used());
}

// What a block holds beyond `need` becomes a free block of its own when it
// is worth a header.
void StringSpace::split(Header* h, std::size_t need) {
    if (h->size() - need < header_size + grain) return;
    char* at = reinterpret_cast<char*>(h) + need;
    open_up(at, header_size);
    auto* rest = reinterpret_cast<Header*>(at);
    rest->set(h->size() - need, false);
    seal(data_of(rest), rest->size() - header_size);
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
            return data_of(h);
        }
    }
    return nullptr;
}

char* StringSpace::take_top(std::size_t need) {
    if (static_cast<std::size_t>(end_ - reinterpret_cast<char*>(top_)) < need) return nullptr;
    Header* h = top_;
    open_up(reinterpret_cast<char*>(h), header_size);
    h->set(need, true);
    top_ = next(h);
    return data_of(h);
}

char* StringSpace::allocate(std::size_t n, Site site) {
    std::size_t need = block_size(n);
    char* block = first_fit(need);
    if (!block) block = take_top(need);
    if (!block) fail(Failure::out_of_string_space, site);
    open_up(block, n);
    return block;
}

char* StringSpace::resize(char* block, std::size_t n, std::size_t keep, Site site) {
    if (!block) return allocate(n, site);
    std::size_t need = block_size(n);
    Header* h = header_of(block);
    merge_free_after(h);
    if (next(h) == top_ && static_cast<std::size_t>(end_ - reinterpret_cast<char*>(h)) >= need) {
        h->set(need, true);
        top_ = next(h);
        open_up(block, n);
        return block;
    }
    if (next(h) != top_ && h->size() >= need) {
        split(h, need);
        open_up(block, n);
        return block;
    }
    char* moved = allocate(n, site);
    if (keep) __builtin_memcpy(moved, block, keep);
    release(block);
    return moved;
}

void StringSpace::release(char* block) {
    if (!block) return;
    Header* h = header_of(block);
    h->set(h->size(), false);
    seal(block, h->size() - header_size);
    if (next(h) == top_) top_ = h;
}

StringSpace& string_space() {
    static StringSpace space;
    return space;
}

}  // namespace common
