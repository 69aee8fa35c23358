#include "run_break.h"

#if defined(__SSE2__)
#include "run_break_lanes.h"
#endif

namespace wox {

namespace {

#if defined(__SSE2__)
typedef unsigned char Lanes __attribute__((vector_size(16), aligned(1)));

unsigned bits(Lanes hits) {
    typedef char Bytes __attribute__((vector_size(16)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<Bytes>(hits)));
}

// As far as whole vector steps go.
std::size_t scan_vectors(const char* p, std::size_t from, std::size_t to, MatchStart start, RunMarks marks) {
#if defined(WOX_AVX2_SCAN)
    if (__builtin_cpu_supports("avx2")) return scan_avx2(p, from, to, start, marks);
#endif
    return scan_lanes<Lanes, bits>(p, from, to, start, marks);
}
#endif

}  // namespace

std::size_t find_run_break(const char* p, std::size_t from, std::size_t to, MatchStart start,
                           RunMarks marks) {
    std::size_t i = from;
#if defined(__SSE2__)
    i = scan_vectors(p, from, to, start, marks);
#endif
    // Byte by byte from the start of a word of marks.
    for (; i < to; ++i) {
        std::size_t k = (i - from) / marks_per_word;
        std::uint64_t bit = std::uint64_t{1} << (i - from) % marks_per_word;
        if (bit == 1) marks.returns[k] = marks.hyphens[k] = 0;
        char here = p[i], next = p[i + 1];
        if ((here == '\r') != (next == '\n') || here == 0 || here == 26) return i;
        if (here == '-' && next == start.first && (!start.two || p[i + 2] == start.second)) return i;
        if (here == '\r') marks.returns[k] |= bit;
        if (here == '-') marks.hyphens[k] |= bit;
    }
    return to;
}

}  // namespace wox
