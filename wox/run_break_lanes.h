// The vector step of the run-break scan, for any width of byte lanes: the
// host's SSE2 lanes (run_break.cpp) and AVX2 lanes (run_break_avx2.cpp, built
// for processors that have it and called only on those).
#pragma once

#include <cstddef>
#include <cstdint>

#include "run_break.h"

namespace wox {
namespace {

// Comparisons are kept as plain lanes: the compiler then combines them
// exactly as written.
template <class Lanes>
inline Lanes is(Lanes v, char c) {
    return reinterpret_cast<Lanes>(v == static_cast<unsigned char>(c));
}

template <class Lanes>
inline Lanes load(const char* p) {
    Lanes v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// The lanes of the bytes at q that break a run (all ones) or not (zero).
template <class Lanes, bool Two>
inline Lanes breaks_at(const char* q, MatchStart start) {
    Lanes here = load<Lanes>(q), next = load<Lanes>(q + 1);
    Lanes candidate = is(here, '-') & is(next, start.first);
    if (Two) candidate &= is(load<Lanes>(q + 2), start.second);
    return (is(here, '\r') ^ is(next, '\n')) | is(here, 0) | is(here, 26) | candidate;
}

// Two vectors a step; stops at the step that holds a break, or where fewer
// than two vectors are left. `bits` turns lanes into one bit each.
template <class Lanes, bool Two, unsigned (*bits)(Lanes)>
inline std::size_t scan_steps(const char* p, std::size_t i, std::size_t to, MatchStart start) {
    constexpr std::size_t width = sizeof(Lanes);
    for (; i + 2 * width <= to; i += 2 * width) {
        std::uint64_t hits = bits(breaks_at<Lanes, Two>(p + i, start)) |
                             std::uint64_t{bits(breaks_at<Lanes, Two>(p + i + width, start))} << width;
        if (hits) return i + static_cast<std::size_t>(__builtin_ctzll(hits));
    }
    return i;
}

template <class Lanes, unsigned (*bits)(Lanes)>
std::size_t scan_lanes(const char* p, std::size_t i, std::size_t to, MatchStart start) {
    return start.two ? scan_steps<Lanes, true, bits>(p, i, to, start)
                     : scan_steps<Lanes, false, bits>(p, i, to, start);
}

}  // namespace

// Built only where the build system compiles run_break_avx2.cpp for AVX2.
std::size_t scan_avx2(const char* p, std::size_t i, std::size_t to, MatchStart start);

}  // namespace wox
