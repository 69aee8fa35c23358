// Byte searches for the hot loops of the index reader, sixteen bytes at a
// time where there are byte lanes, one by one elsewhere. Results are the
// same either way.
#pragma once

#include <cstddef>

#include "wox/byte_lanes.h"

namespace wox {
namespace {

// The index of the first byte equal to c in [p, p + n), or n.
inline std::size_t find_byte(const char* p, std::size_t n, char c) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + sizeof(Lanes16) <= n; i += sizeof(Lanes16))
        if (unsigned hits = bits(is(load<Lanes16>(p + i), c))) return i + __builtin_ctz(hits);
#endif
    for (; i < n; ++i)
        if (p[i] == c) return i;
    return n;
}

// The index of the last byte equal to c in [p, p + n), or n when none is.
inline std::size_t find_last_byte(const char* p, std::size_t n, char c) {
    std::size_t i = n;
#if defined(__SSE2__)
    for (; i >= sizeof(Lanes16); i -= sizeof(Lanes16))
        if (unsigned hits = bits(is(load<Lanes16>(p + i - sizeof(Lanes16)), c)))
            return i - 1 - __builtin_clz(hits << 16);
#endif
    while (i > 0)
        if (p[--i] == c) return i;
    return n;
}

// The index of the first byte below `limit` in [p, p + n), or n.
inline std::size_t find_below(const char* p, std::size_t n, unsigned char limit) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + sizeof(Lanes16) <= n; i += sizeof(Lanes16))
        if (unsigned hits = bits(below(load<Lanes16>(p + i), limit))) return i + __builtin_ctz(hits);
#endif
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) < limit) return i;
    return n;
}

}  // namespace
}  // namespace wox
