// Compiled for AVX2 on x86-64 hosts (see CMakeLists.txt); empty elsewhere.
#if defined(WOX_AVX2_SCAN)
#include "wox/run_break_lanes.h"

namespace wox {
namespace {

typedef unsigned char Lanes __attribute__((vector_size(32), aligned(1)));

unsigned bits(Lanes hits) {
    typedef char Bytes __attribute__((vector_size(32)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb256(reinterpret_cast<Bytes>(hits)));
}

}  // namespace

std::size_t scan_avx2(const char* p, std::size_t i, std::size_t to, MatchStart start) {
    return scan_lanes<Lanes, bits>(p, i, to, start);
}

void mark_avx2(const char* p, std::size_t first, std::size_t end, RunMarks marks) {
    mark_lanes<Lanes, bits>(p, first, end, marks);
}

}  // namespace wox
#endif
