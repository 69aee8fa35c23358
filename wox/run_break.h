// Where a run of plain index lines breaks.
//
// This is the one pass that looks at every byte of the index before the
// match, so it tests many bytes at a time: sixteen with the host's SSE2,
// thirty-two on processors that have AVX2, one by one elsewhere (the DOS
// build). Results are the same either way. It also notes what taking the
// lines apart afterwards needs, which costs little while the bytes are at
// hand.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wox {

// The bytes a match begins with after its hyphen: the first, and the second
// too when `two` is set.
struct MatchStart {
    char first;
    char second;
    bool two;
};

// Where the CRs and the hyphens of the bytes passed stand, as bits: bit i
// of word k for byte from + 64k + i. The lines of a run are taken apart
// with these instead of being searched again.
struct RunMarks {
    std::uint64_t* returns;
    std::uint64_t* hyphens;
};

constexpr std::size_t marks_per_word = 64;

// The first position in [from, to) that can break a plain run: a NUL or a
// Ctrl-Z; a CR without an LF after it, or a byte before an LF that is not a
// CR; or a hyphen followed by the match start. Returns `to` when there is
// none. Reads up to two bytes past `to`. Marks every byte before the one
// returned, in (to - from) / 64 + 1 words.
std::size_t find_run_break(const char* p, std::size_t from, std::size_t to, MatchStart start,
                           RunMarks marks);

}  // namespace wox
