// Memory outside the program's segment: text video memory, the BIOS data
// area, the environment and the interrupt vectors.
//
// g++ knows no far pointers, so each access loads FS with the segment and
// goes through it. The compiler never uses FS itself, so nothing needs
// saving around it.
#pragma once

#include <cstdint>

namespace dos {

struct FarAddress {
    std::uint16_t segment;
    std::uint16_t offset;
};

inline std::uint8_t peek8(FarAddress a) {
    std::uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(v)
                 : "r"(static_cast<std::uint32_t>(a.segment)), "r"(static_cast<std::uint32_t>(a.offset))
                 : "memory");
    return v;
}

inline std::uint16_t peek16(FarAddress a) {
    std::uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(v)
                 : "r"(static_cast<std::uint32_t>(a.segment)), "r"(static_cast<std::uint32_t>(a.offset))
                 : "memory");
    return v;
}

inline void poke16(FarAddress a, std::uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %1, %%fs:(%2)"
                 :
                 : "r"(static_cast<std::uint32_t>(a.segment)), "r"(value),
                   "r"(static_cast<std::uint32_t>(a.offset))
                 : "memory");
}

// The BIOS data area, at segment 40h.
constexpr std::uint16_t bios_data = 0x40;

}  // namespace dos
