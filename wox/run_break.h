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

// The text a line can only match after a hyphen: the command tail, not
// empty. The bytes belong to the caller and outlive every scan.
struct Wanted {
    const char* data;
    std::size_t size;
};

// The first position in [from, to) that can break a plain run: a NUL or a
// Ctrl-Z; a CR without an LF after it, or a byte before an LF that is not a
// CR; or a hyphen followed by the whole of `wanted`, or by as much of it as
// the bytes before `end` hold. Returns `to` when there is none. Reads
// nothing at or past `end`, which is at least two bytes past `to`.
//
// A hyphen and the first byte of `wanted` are common in a drawing, so the
// lanes also test the last byte at its place, and what passes is compared
// whole before it counts: the scan goes on at its speed whatever the
// letters of the tail.
std::size_t find_run_break(const char* p, std::size_t from, std::size_t to, std::size_t end, Wanted wanted);

// Whether the hyphen at p can begin an occurrence of `wanted`, as far as the
// `known` bytes after it show.
inline bool can_occur(const char* p, std::size_t known, Wanted wanted) {
    return __builtin_memcmp(p + 1, wanted.data, known < wanted.size ? known : wanted.size) == 0;
}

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
