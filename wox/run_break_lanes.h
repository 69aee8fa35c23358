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

// The 64 bytes at q: the bits of those that break a run, and their marks.
template <class Lanes, bool Two, unsigned (*bits)(Lanes)>
inline std::uint64_t step(const char* q, MatchStart start, std::uint64_t& returns, std::uint64_t& hyphens) {
    std::uint64_t breaks = 0;
    returns = hyphens = 0;
    for (std::size_t part = 0; part < marks_per_word; part += sizeof(Lanes)) {
        Lanes here = load<Lanes>(q + part), next = load<Lanes>(q + part + 1);
        Lanes cr = is(here, '\r'), hyphen = is(here, '-');
        Lanes candidate = hyphen & is(next, start.first);
        if (Two) candidate &= is(load<Lanes>(q + part + 2), start.second);
        Lanes breaking = (cr ^ is(next, '\n')) | is(here, 0) | is(here, 26) | candidate;
        breaks |= std::uint64_t{bits(breaking)} << part;
        returns |= std::uint64_t{bits(cr)} << part;
        hyphens |= std::uint64_t{bits(hyphen)} << part;
    }
    return breaks;
}

// 64 bytes a step; stops at the step that holds a break, or where less than
// a step is left.
template <class Lanes, bool Two, unsigned (*bits)(Lanes)>
inline std::size_t scan_steps(const char* p, std::size_t from, std::size_t to, MatchStart start,
                              RunMarks marks) {
    std::size_t i = from;
    for (std::size_t k = 0; i + marks_per_word <= to; i += marks_per_word, ++k)
        if (std::uint64_t breaks = step<Lanes, Two, bits>(p + i, start, marks.returns[k], marks.hyphens[k]))
            return i + static_cast<std::size_t>(__builtin_ctzll(breaks));
    return i;
}

template <class Lanes, unsigned (*bits)(Lanes)>
std::size_t scan_lanes(const char* p, std::size_t from, std::size_t to, MatchStart start, RunMarks marks) {
    return start.two ? scan_steps<Lanes, true, bits>(p, from, to, start, marks)
                     : scan_steps<Lanes, false, bits>(p, from, to, start, marks);
}

}  // namespace

// Built only where the build system compiles run_break_avx2.cpp for AVX2.
std::size_t scan_avx2(const char* p, std::size_t from, std::size_t to, MatchStart start, RunMarks marks);

}  // namespace wox
