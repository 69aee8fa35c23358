// The software-interrupt gate: how every DOS and BIOS service is called.
//
// Registers go in as the service wants them and come back as it left them,
// with the carry flag (the error signal of DOS) and the zero flag (the "no
// key" signal of the keyboard service). DS and ES stay ours: every buffer a
// service is given lives in the program's one segment.
#pragma once

#include <cstdint>

namespace dos {

struct Registers {
    std::uint32_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    bool carry = false;
    bool zero = false;

    std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t dl() const { return static_cast<std::uint8_t>(dx); }
    std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
    std::uint8_t cl() const { return static_cast<std::uint8_t>(cx); }
    std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
};

// Some video BIOSes destroy BP in their scroll service, so it is kept here
// rather than trusted.
template <std::uint8_t Number>
inline Registers interrupt(Registers r) {
    asm volatile(
        "pushl %%ebp\n\t"
        "int %[number]\n\t"
        "popl %%ebp"
        : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(r.carry),
          "=@ccz"(r.zero)
        : [number] "i"(Number)
        : "memory");
    return r;
}

inline Registers dos_service(Registers r) { return interrupt<0x21>(r); }
inline Registers bios_video(Registers r) { return interrupt<0x10>(r); }
inline Registers bios_keyboard(Registers r) { return interrupt<0x16>(r); }

// A near pointer as the 16-bit offset a service takes in DX, SI or BX.
inline std::uint32_t offset_of(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p) & 0xFFFFu);
}

// The segment the whole program lives in.
inline std::uint16_t our_segment() {
    std::uint16_t s;
    asm("movw %%ds, %0" : "=r"(s));
    return s;
}

}  // namespace dos
