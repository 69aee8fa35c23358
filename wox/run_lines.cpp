/*
 * Marks the line feeds and hyphens of one chunk of a run as bits, bit i for byte i of the chunk,
 * sixteen bytes a step with SSE2 and one by one elsewhere.
 */
#include "run_lines.h"

namespace wox {

#if defined(__SSE2__)
namespace {

typedef unsigned char Lanes __attribute__((vector_size(16), aligned(1)));
typedef char Bytes __attribute__((vector_size(16)));

std::uint64_t bits(Lanes v, unsigned char c) {
    return static_cast<std::uint16_t>(__builtin_ia32_pmovmskb128(reinterpret_cast<Bytes>(v == c)));
}

}  // namespace
#endif

ChunkMarks mark_chunk(LineView run, std::size_t k) {
    const char* p = run.data + k * chunk_size;
    // `k` must not begin past the run's end, or this wraps round.
    std::size_t n = run.size - k * chunk_size;
    char tail[chunk_size];
    // Zeros fill up a short last chunk, so the loops read nothing past the run and mark nothing
    // there.
    if (n < chunk_size) {
        __builtin_memset(tail, 0, chunk_size);
        __builtin_memcpy(tail, p, n);
        p = tail;
    }
    ChunkMarks m{0, 0};
#if defined(__SSE2__)
    for (std::size_t i = 0; i < chunk_size; i += 16) {
        Lanes v;
        __builtin_memcpy(&v, p + i, 16);
        m.line_feeds |= bits(v, '\n') << i;
        m.hyphens |= bits(v, '-') << i;
    }
#else
    for (std::size_t i = 0; i < chunk_size; ++i) {
        m.line_feeds |= std::uint64_t{p[i] == '\n'} << i;
        m.hyphens |= std::uint64_t{p[i] == '-'} << i;
    }
#endif
    return m;
}

}  // namespace wox
