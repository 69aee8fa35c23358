#include "ancestry.h"

#include "common/string_space.h"

namespace wox {

std::size_t marker_column(LineView line) {
    for (std::size_t i = 0; i + 3 <= line.size; ++i)
        if (line.data[i] == '-' && line.data[i + 1] == '-' && line.data[i + 2] == '-') return i + 1;
    return 0;
}

Ancestry::~Ancestry() {
    common::string_space().release(reinterpret_cast<char*>(entries_));
    common::string_space().release(bytes_);
}

void Ancestry::drop_from(std::size_t column) {
    while (depth_ > 0 && entries_[depth_ - 1].column >= column) pop();
}

void Ancestry::keep(LineView line, std::size_t column) {
    reserve(depth_ + 1, bytes_used_ + line.size);
    entries_[depth_++] = Entry{bytes_used_, static_cast<std::uint16_t>(line.size),
                               static_cast<std::uint16_t>(column)};
    __builtin_memcpy(bytes_ + bytes_used_, line.data, line.size);
    bytes_used_ += line.size;
}

LineView Ancestry::top() const {
    const Entry& e = entries_[depth_ - 1];
    return LineView{bytes_ + e.offset, e.size};
}

std::size_t Ancestry::top_column() const { return entries_[depth_ - 1].column; }

void Ancestry::pop() {
    --depth_;
    bytes_used_ = entries_[depth_].offset;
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
