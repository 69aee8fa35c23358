// The one pool that all texts live in.
//
// Blocks lie in address order, each behind a small header; a freed block
// merges with free neighbours as the allocator passes them. Texts are
// short-lived values, so most frees release the topmost block and the pool
// behaves like a stack.
//
// A block may have an owner: the one pointer through which it is reached.
// Such a block can be moved. When a request does not fit, the pool first
// slides every owned block down over the holes below it, telling each
// owner, and tries again; so what lives in owned blocks needs room for
// itself once, however it came and went.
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
    // Space for n bytes after every other block, where it can grow in place
    // as long as nothing is allocated after it.
    char* allocate_last(std::size_t n, Site site = Site::here());
    void release(char* block);
    // The block made n bytes long with its first `keep` bytes unchanged: in
    // place when the room after it is free, so that a growing block needs
    // no second copy of itself; moved only when it cannot grow there. An
    // owned block stays owned, and its owner learns where it went.
    char* resize(char* block, std::size_t n, std::size_t keep, Site site = Site::here());

    // Makes `*owner` (which holds `block`) the block's owner, so that the
    // block may move; a null owner pins it where it is.
    void set_owner(char* block, char** owner);

    // One table at the far end of the pool, out of the blocks' way: it
    // grows downwards as a whole, to n bytes with its first `keep` kept,
    // and says where it now begins. Null gives the room back.
    char* resize_far_table(char* table, std::size_t n, std::size_t keep, Site site = Site::here());

private:
    struct Header;
    static Header* header_of(char* block);
    static Header* next(Header* h);
    void merge_free_after(Header* h);
    static void split(Header* h, std::size_t need);
    char* take_top(std::size_t need);
    char* first_fit(std::size_t need);
    void compact();

    Header* first_ = nullptr;
    Header* top_ = nullptr;  // first byte past the last block
    char* limit_ = nullptr;  // where the blocks must end: the far table begins
    char* end_ = nullptr;
};

StringSpace& string_space();

}  // namespace common
