// A line of the index as the reader hands it out, and where its branch
// marker stands.
#pragma once

#include <cstddef>

#include "wox/scan.h"

namespace wox {

// Bytes that belong to someone else: good only as long as the owner says.
struct LineView {
    const char* data;
    std::size_t size;
};

struct IndexLine {
    LineView text;
    std::size_t marker_column;  // 1-based column of the first "---", 0 if none
    std::size_t first_wanted;   // 0-based index of the first byte of `wanted`, or text.size
};

namespace {  // a scan on byte lanes (see wox/byte_lanes.h)

// The 1-based column of the first "---" in a line, 0 if it has none.
inline std::size_t marker_column(LineView line) {
    for (std::size_t at = 0;; ++at) {
        at += find_byte(line.data + at, line.size - at, '-');
        if (at + 2 >= line.size) return 0;
        if (line.data[at + 1] == '-' && line.data[at + 2] == '-') return at + 1;
    }
}

}  // namespace

}  // namespace wox
