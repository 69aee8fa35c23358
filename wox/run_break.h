// Where a run of plain index lines breaks.
//
// This is the one pass that looks at every byte of the index before the
// match, so it tests many bytes at a time: sixteen with the host's SSE2,
// thirty-two on processors that have AVX2, one by one elsewhere (the DOS
// build). Results are the same either way.
#pragma once

#include <cstddef>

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

}  // namespace wox
