// Byte searches for the hot loops of the index reader.
//
// Where the compiler has 16-byte vectors (the host's SSE2), sixteen bytes
// are tested at a time; elsewhere (the DOS build) the same code falls back
// to one byte at a time. Results are the same either way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wox {

namespace scan_detail {

#if defined(__SSE2__)
typedef unsigned char Lanes __attribute__((vector_size(16), aligned(1)));
constexpr std::size_t lane_count = 16;

inline Lanes load(const char* p) {
    Lanes v;
    __builtin_memcpy(&v, p, lane_count);
    return v;
}

// One bit for each lane, set where a comparison held (all ones in a lane).
template <class Hits>
inline unsigned bits(Hits hits) {
    typedef char Bytes __attribute__((vector_size(16)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<Bytes>(hits)));
}
#endif

}  // namespace scan_detail

// The index of the first byte equal to c in [p, p + n), or n.
inline std::size_t find_byte(const char* p, std::size_t n, char c) {
    std::size_t i = 0;
#if defined(__SSE2__)
    using namespace scan_detail;
    const Lanes wanted = Lanes{} + static_cast<unsigned char>(c);
    for (; i + lane_count <= n; i += lane_count)
        if (unsigned hits = bits(load(p + i) == wanted)) return i + __builtin_ctz(hits);
#endif
    for (; i < n; ++i)
        if (p[i] == c) return i;
    return n;
}

// The index of the last byte equal to c in [p, p + n), or n when none is.
inline std::size_t find_last_byte(const char* p, std::size_t n, char c) {
    std::size_t i = n;
#if defined(__SSE2__)
    using namespace scan_detail;
    const Lanes wanted = Lanes{} + static_cast<unsigned char>(c);
    for (; i >= lane_count; i -= lane_count)
        if (unsigned hits = bits(load(p + i - lane_count) == wanted))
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
    using namespace scan_detail;
    const Lanes bound = Lanes{} + limit;
    for (; i + lane_count <= n; i += lane_count)
        if (unsigned hits = bits(load(p + i) < bound)) return i + __builtin_ctz(hits);
#endif
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) < limit) return i;
    return n;
}

}  // namespace wox
