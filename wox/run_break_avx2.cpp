// Compiled for AVX2 on x86-64 hosts (see CMakeLists.txt); empty elsewhere.
#if defined(WOX_AVX2_SCAN)
#include "wox/run_break_lanes.h"

namespace wox {

std::size_t scan_avx2(const char* p, std::size_t i, std::size_t to, std::size_t end, Wanted wanted) {
    return scan_lanes<Lanes32>(p, i, to, end, wanted);
}

void mark_avx2(const char* p, std::size_t first, std::size_t end, RunMarks marks) {
    mark_lanes<Lanes32>(p, first, end, marks);
}

}  // namespace wox
#endif
