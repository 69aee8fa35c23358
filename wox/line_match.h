// Whether an index line matches a search text, and where.
#pragma once

#include <cstddef>

#include "wox/index_line.h"
#include "wox/scan.h"

namespace wox {

constexpr std::size_t no_match = static_cast<std::size_t>(-1);

// The 0-based position of the first occurrence of `wanted` (not empty)
// from byte `from` on, or no_match.
inline std::size_t find_text(LineView line, LineView wanted, std::size_t from) {
    for (std::size_t at = from; at + wanted.size <= line.size;) {
        std::size_t k = 1;
        while (k < wanted.size && line.data[at + k] == wanted.data[k]) ++k;
        if (k == wanted.size) return at;
        ++at;
        at += find_byte(line.data + at, line.size - at, wanted.data[0]);
    }
    return no_match;
}

// A line matches when the first occurrence of the tail follows a hyphen;
// one at column 1 follows nothing, so it is no match either. The reader has
// found where the tail's first byte first stands, so most lines are done
// with at once. Returns where the tail stands, or no_match.
inline std::size_t match_position(const IndexLine& line, LineView tail) {
    std::size_t at = find_text(line.text, tail, line.first_wanted);
    return at != no_match && at > 0 && line.text.data[at - 1] == '-' ? at : no_match;
}

}  // namespace wox
