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
std::size_t scan_vectors(const char* p, std::size_t i, std::size_t to, MatchStart start) {
#if defined(WOX_AVX2_SCAN)
    if (__builtin_cpu_supports("avx2")) return scan_avx2(p, i, to, start);
#endif
    return scan_lanes<Lanes, bits>(p, i, to, start);
}
#endif

}  // namespace

std::size_t find_run_break(const char* p, std::size_t from, std::size_t to, MatchStart start) {
    std::size_t i = from;
#if defined(__SSE2__)
    i = scan_vectors(p, i, to, start);
#endif
    for (; i < to; ++i) {
        char here = p[i], next = p[i + 1];
        if ((here == '\r') != (next == '\n') || here == 0 || here == 26) return i;
        if (here == '-' && next == start.first && (!start.two || p[i + 2] == start.second)) return i;
    }
    return to;
}

}  // namespace wox
