/*
 * Scans and marks whole 64-byte steps in vector lanes where SSE2 is there, and leaves the rest to
 * byte loops that apply the same tests.
 */
#include "wox/run_break.h"

#if defined(__SSE2__)
#include "wox/run_break_lanes.h"
#endif

namespace wox {

#if defined(__SSE2__)
namespace {

// As far as whole vector steps go.
std::size_t scan_vectors(const char* p, std::size_t i, std::size_t to, std::size_t end, Wanted wanted) {
#if defined(WOX_AVX2_SCAN)
    if (__builtin_cpu_supports("avx2")) return scan_avx2(p, i, to, end, wanted);
#endif
    return scan_lanes<Lanes16>(p, i, to, end, wanted);
}

void mark_vectors(const char* p, std::size_t first, std::size_t end, RunMarks marks) {
#if defined(WOX_AVX2_SCAN)
    if (__builtin_cpu_supports("avx2")) return mark_avx2(p, first, end, marks);
#endif
    mark_lanes<Lanes16>(p, first, end, marks);
}

}  // namespace
#endif

std::size_t find_run_break(const char* p, std::size_t from, std::size_t to, std::size_t end, Wanted wanted) {
    std::size_t i = from;
#if defined(__SSE2__)
    // Comes back with a break or with where the whole steps ended; the byte loop goes on from
    // there either way, and finds such a break again at once.
    i = scan_vectors(p, i, to, end, wanted);
#endif
    for (; i < to; ++i) {
        char here = p[i], next = p[i + 1];
        // The two comparisons must agree: "\r\n" gives true and true, but "\rA" true and false,
        // and "A\n" false and true.
        if ((here == '\r') != (next == '\n') || here == 0 || here == 26) return i;
        // With "BIN" wanted and only "BI" known before `end`, the hyphen still breaks the run, as
        // the next byte may complete the match.
        if (here == '-' && next == wanted.data[0] && can_occur(p + i, end - i - 1, wanted)) return i;
    }
    return to;
}

void mark_run(const char* p, std::size_t size, std::size_t first, std::size_t end, RunMarks marks) {
    std::size_t k = first;
#if defined(__SSE2__)
    // Vector steps load all 64 bytes of a word, so only words wholly inside the run go there: of
    // 150 bytes, words 0 and 1, with 22 bytes left for the loop below.
    std::size_t whole = size / marks_per_word < end ? size / marks_per_word : end;
    if (whole > k) {
        mark_vectors(p, k, whole, marks);
        k = whole;
    }
#endif
    // Byte by byte, and for the part of a word at the end of the run.
    for (; k < end; ++k) {
        std::uint64_t returns = 0, hyphens = 0;
        // A word that lies wholly past the run gets zeros.
        for (std::size_t i = 0; i < marks_per_word && k * marks_per_word + i < size; ++i) {
            char c = p[k * marks_per_word + i];
            returns |= std::uint64_t{c == '\r'} << i;
            hyphens |= std::uint64_t{c == '-'} << i;
        }
        marks.returns[k] = returns;
        marks.hyphens[k] = hyphens;
    }
}

}  // namespace wox
