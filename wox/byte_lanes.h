// Byte lanes: the vectors the index scans test many bytes at a time with,
// sixteen with the host's SSE2, thirty-two with AVX2. The DOS build has
// neither; its scans go byte by byte.
//
// All of it has internal linkage, as have the scans built on it:
// run_break_avx2.cpp compiles it for AVX2, and those copies must never
// stand in for the other files' ones on a processor without AVX2.
#pragma once

#include <cstddef>

namespace wox {
namespace {

#if defined(__SSE2__)
typedef unsigned char Lanes16 __attribute__((vector_size(16), aligned(1)));

template <class Lanes>
inline Lanes load(const char* p) {
    Lanes v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// All ones in each lane that holds c, zero in the others. Comparisons are
// kept as plain lanes: the compiler then combines them exactly as written.
template <class Lanes>
inline Lanes is(Lanes v, char c) {
    return reinterpret_cast<Lanes>(v == static_cast<unsigned char>(c));
}

// All ones in each lane below `limit`.
template <class Lanes>
inline Lanes below(Lanes v, unsigned char limit) {
    return reinterpret_cast<Lanes>(v < limit);
}

// One bit for each lane, set where the lane is all ones.
inline unsigned bits(Lanes16 hits) {
    typedef char Bytes __attribute__((vector_size(16)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<Bytes>(hits)));
}
#endif

#if defined(__AVX2__)
typedef unsigned char Lanes32 __attribute__((vector_size(32), aligned(1)));

inline unsigned bits(Lanes32 hits) {
    typedef char Bytes __attribute__((vector_size(32)));
    return static_cast<unsigned>(__builtin_ia32_pmovmskb256(reinterpret_cast<Bytes>(hits)));
}
#endif

}  // namespace
}  // namespace wox
