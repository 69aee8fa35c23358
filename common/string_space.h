// The one pool that all texts live in.
//
// Blocks lie in address order, each behind a small header; a freed block
// merges with free neighbours as the allocator passes them. Texts are
// short-lived values, so most frees release the topmost block and the pool
// behaves like a stack. A block never moves unless its holder asks, so a
// pointer into it stays good until the block is resized or released.
//
// In the test and sanitizer builds a block that is released or moved is
// poisoned: AddressSanitizer reports any access to it, and elsewhere it is
// filled with a pattern, so that a text read after its block went shows
// as wrong.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/site.h"

namespace common {

class StringSpace {
public:
    // Takes over [base, base + size); the memory must outlive every text.
    void reset(void* base, std::size_t size);

    // Space for n bytes, or the failure "Out of string space".
    char* allocate(std::size_t n, Site site = Site::here());
    void release(char* block);
    // The block made n bytes long with its first `keep` bytes unchanged: in
    // place when the room after it is free, so that a growing block needs
    // no second copy of itself; moved only when it cannot grow there.
    char* resize(char* block, std::size_t n, std::size_t keep, Site site = Site::here());

private:
    struct Header;
    static Header* header_of(char* block);
    static Header* next(Header* h);
    void merge_free_after(Header* h);
    static void split(Header* h, std::size_t need);
    char* take_top(std::size_t need);
    char* first_fit(std::size_t need);

    Header* first_ = nullptr;
    Header* top_ = nullptr;  // first byte past the last block
    char* end_ = nullptr;
};

StringSpace& string_space();

}  // namespace common
