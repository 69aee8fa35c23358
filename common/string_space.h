// The one pool that all texts live in.
//
// Blocks lie in address order, each behind a small header; a freed block
// merges with free neighbours as the allocator passes them. Texts are
// short-lived values, so most frees release the topmost block and the pool
// behaves like a stack.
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

private:
    struct Header;
    Header* first_ = nullptr;
    Header* top_ = nullptr;  // first byte past the last block
    char* limit_ = nullptr;
};

StringSpace& string_space();

}  // namespace common
