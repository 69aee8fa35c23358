// Writing a file from the test utilities, straight through DOS: the
// platform interface has no call for it, as the programs write no files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/runtime/interrupt.h"

namespace dos_test {

// Opens `path` for writing at its end, creating it when missing; 0 when
// neither works.
inline std::uint32_t open_for_append(const char* path) {
    using dos::dos_service;
    dos::Registers r = dos_service({.ax = 0x3D01, .dx = dos::offset_of(path)});
    if (r.carry) r = dos_service({.ax = 0x3C00, .cx = 0, .dx = dos::offset_of(path)});
    if (r.carry) return 0;
    std::uint32_t handle = r.ax & 0xFFFFu;
    dos_service({.ax = 0x4202, .bx = handle, .cx = 0, .dx = 0});
    return handle;
}

inline void write(std::uint32_t handle, const void* bytes, std::size_t n) {
    dos::dos_service({.ax = 0x4000, .bx = handle, .cx = n, .dx = dos::offset_of(bytes)});
}

inline void close(std::uint32_t handle) { dos::dos_service({.ax = 0x3E00, .bx = handle}); }

}  // namespace dos_test
