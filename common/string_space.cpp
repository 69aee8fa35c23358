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
}

char* StringSpace::allocate(std::size_t n, Site site) {
    static_assert(sizeof(Header) <= header_size);
    std::size_t need = header_size + round_up(n == 0 ? 1 : n);
    auto next = [](Header* h) { return reinterpret_cast<Header*>(reinterpret_cast<char*>(h) + h->size); };

    // First fit among the freed blocks, merging free neighbours on the way.
    for (Header* h = first_; h != top_; h = next(h)) {
        if (h->used) continue;
        while (next(h) != top_ && !next(h)->used) h->size += next(h)->size;
        if (next(h) == top_) {  // a free run at the top gives its room back
            top_ = h;
            break;
        }
        if (h->size >= need) {
            if (h->size - need >= header_size + grain) {
                auto* rest = reinterpret_cast<Header*>(reinterpret_cast<char*>(h) + need);
                rest->size = h->size - need;
                rest->used = false;
                h->size = need;
            }
            h->used = true;
            return reinterpret_cast<char*>(h) + header_size;
        }
    }

    if (static_cast<std::size_t>(limit_ - reinterpret_cast<char*>(top_)) < need)
        fail(Failure::out_of_string_space, site);
    Header* h = top_;
    h->size = need;
    h->used = true;
    top_ = next(h);
    return reinterpret_cast<char*>(h) + header_size;
}

void StringSpace::release(char* block) {
    if (!block) return;
    auto* h = reinterpret_cast<Header*>(block - header_size);
    h->used = false;
    if (reinterpret_cast<char*>(h) + h->size == reinterpret_cast<char*>(top_)) top_ = h;
}

StringSpace& string_space() {
    static StringSpace space;
    return space;
}

}  // namespace common
