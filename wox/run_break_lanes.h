// The vector step of the run-break scan, for either width of byte lanes:
// sixteen (run_break.cpp) and thirty-two (run_break_avx2.cpp, built for
// processors that have AVX2 and called only on those).
#pragma once

#include <cstddef>
#include <cstdint>

#include "wox/byte_lanes.h"
#include "wox/run_break.h"

namespace wox {
namespace {

// The bits of the 64 bytes at q that break a run.
template <class Lanes, bool Two>
inline std::uint64_t breaks_at(const char* q, MatchStart start) {
    std::uint64_t breaks = 0;
    for (std::size_t part = 0; part < marks_per_word; part += sizeof(Lanes)) {
        Lanes here = load<Lanes>(q + part), next = load<Lanes>(q + part + 1);
        Lanes candidate = is(here, '-') & is(next, start.first);
        if (Two) candidate &= is(load<Lanes>(q + part + 2), start.second);
        Lanes breaking = (is(here, '\r') ^ is(next, '\n')) | is(here, 0) | is(here, 26) | candidate;
        breaks |= std::uint64_t{bits(breaking)} << part;
    }
    return breaks;
}

// 64 bytes a step; stops at the step that holds a break, or where less than
// a step is left.
template <class Lanes, bool Two>
inline std::size_t scan_steps(const char* p, std::size_t i, std::size_t to, MatchStart start) {
    for (; i + marks_per_word <= to; i += marks_per_word)
        if (std::uint64_t breaks = breaks_at<Lanes, Two>(p + i, start))
            return i + static_cast<std::size_t>(__builtin_ctzll(breaks));
    return i;
}

template <class Lanes>
std::size_t scan_lanes(const char* p, std::size_t i, std::size_t to, MatchStart start) {
    return start.two ? scan_steps<Lanes, true>(p, i, to, start) : scan_steps<Lanes, false>(p, i, to, start);
}

// Marks the whole words [first, end) of the bytes at p.
template <class Lanes>
void mark_lanes(const char* p, std::size_t first, std::size_t end, RunMarks marks) {
    for (std::size_t k = first; k < end; ++k) {
        std::uint64_t returns = 0, hyphens = 0;
        for (std::size_t part = 0; part < marks_per_word; part += sizeof(Lanes)) {
            Lanes here = load<Lanes>(p + k * marks_per_word + part);
            returns |= std::uint64_t{bits(is(here, '\r'))} << part;
            hyphens |= std::uint64_t{bits(is(here, '-'))} << part;
        }
        marks.returns[k] = returns;
        marks.hyphens[k] = hyphens;
    }
}

}  // namespace

// Built only where the build system compiles run_break_avx2.cpp for AVX2.
std::size_t scan_avx2(const char* p, std::size_t i, std::size_t to, MatchStart start);
void mark_avx2(const char* p, std::size_t first, std::size_t end, RunMarks marks);

}  // namespace wox
