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

// The bits of the 64 bytes at q that may break a run: those that break it
// whatever follows, and those where a hyphen, the first byte of `wanted`
// and its last byte stand where a whole occurrence would have them.
template <class Lanes, bool One>
inline std::uint64_t breaks_at(const char* q, Wanted wanted) {
    std::uint64_t breaks = 0;
    for (std::size_t part = 0; part < marks_per_word; part += sizeof(Lanes)) {
        Lanes here = load<Lanes>(q + part), next = load<Lanes>(q + part + 1);
        Lanes candidate = is(here, '-') & is(next, wanted.data[0]);
        if (!One) candidate &= is(load<Lanes>(q + part + wanted.size), wanted.data[wanted.size - 1]);
        Lanes breaking = (is(here, '\r') ^ is(next, '\n')) | is(here, 0) | is(here, 26) | candidate;
        breaks |= std::uint64_t{bits(breaking)} << part;
    }
    return breaks;
}

// 64 bytes a step; stops at the first break, or where less than a step is
// left before `to`, or too little before `end` for the last byte's lanes.
// A step with a bit set is rare: its bits are told apart byte by byte, and
// a candidate that is no whole occurrence is passed.
template <class Lanes, bool One>
inline std::size_t scan_steps(const char* p, std::size_t i, std::size_t to, std::size_t end, Wanted wanted) {
    for (; i + marks_per_word <= to && i + marks_per_word + wanted.size <= end; i += marks_per_word) {
        for (std::uint64_t breaks = breaks_at<Lanes, One>(p + i, wanted); breaks; breaks &= breaks - 1) {
            std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(breaks));
            // A hyphen before a bare LF breaks as any byte there does.
            if (p[at] != '-' || p[at + 1] == '\n' || can_occur(p + at, wanted.size, wanted)) return at;
        }
    }
    return i;
}

template <class Lanes>
std::size_t scan_lanes(const char* p, std::size_t i, std::size_t to, std::size_t end, Wanted wanted) {
    return wanted.size == 1 ? scan_steps<Lanes, true>(p, i, to, end, wanted)
                            : scan_steps<Lanes, false>(p, i, to, end, wanted);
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
std::size_t scan_avx2(const char* p, std::size_t i, std::size_t to, std::size_t end, Wanted wanted);
void mark_avx2(const char* p, std::size_t first, std::size_t end, RunMarks marks);

}  // namespace wox
