// Where a run of plain index lines breaks, and where its CRs and hyphens
// stand.
//
// The scan for the break is the one pass that looks at every byte of the
// index before the match, so it tests many bytes at a time: sixteen with
// the host's SSE2, thirty-two on processors that have AVX2, one by one
// elsewhere (the DOS build). Results are the same either way. The marks
// that take a run's lines apart are made the same way, but only for the
// part of a run that is taken apart.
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

// The first position in [from, to) that can break a plain run: a NUL or a
// Ctrl-Z; a CR without an LF after it, or a byte before an LF that is not a
// CR; or a hyphen followed by the match start. Returns `to` when there is
// none. Reads up to two bytes past `to`.
std::size_t find_run_break(const char* p, std::size_t from, std::size_t to, MatchStart start);

// Where the CRs and the hyphens of a run stand, as bits: bit i of word k
// for byte 64k + i of the run.
struct RunMarks {
    std::uint64_t* returns;
    std::uint64_t* hyphens;
};

constexpr std::size_t marks_per_word = 64;

// Marks the words [first, end) of the `size` bytes at p; bytes past them
// count as neither.
void mark_run(const char* p, std::size_t size, std::size_t first, std::size_t end, RunMarks marks);

}  // namespace wox
