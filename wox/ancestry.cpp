#include "ancestry.h"

#include "common/string_space.h"

namespace wox {

Ancestry::~Ancestry() {
    common::string_space().release(reinterpret_cast<char*>(entries_));
    common::string_space().release(bytes_);
}

// Grows by doubling; the chain only gets as long as the tree is deep.
void Ancestry::reserve(std::size_t entries, std::size_t bytes) {
    auto& space = common::string_space();
    if (entries > entry_capacity_) {
        std::size_t grown = entry_capacity_ ? entry_capacity_ * 2 : 16;
        auto* bigger = reinterpret_cast<Entry*>(space.allocate(grown * sizeof(Entry)));
        if (depth_) __builtin_memcpy(bigger, entries_, depth_ * sizeof(Entry));
        space.release(reinterpret_cast<char*>(entries_));
        entries_ = bigger;
        entry_capacity_ = grown;
    }
    if (bytes > byte_capacity_) {
        std::size_t grown = byte_capacity_ ? byte_capacity_ * 2 : 512;
        while (grown < bytes) grown *= 2;
        char* bigger = space.allocate(grown);
        if (bytes_used_) __builtin_memcpy(bigger, bytes_, bytes_used_);
        space.release(bytes_);
        bytes_ = bigger;
        byte_capacity_ = grown;
    }
}

}  // namespace wox
