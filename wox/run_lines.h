// The lines of a plain run, from the last back to the first, each with its
// marker column.
//
// A plain run is whole lines that each end in CR LF and hold no other CR or
// LF. Going backwards means finding where each line starts, so the run is
// marked 64 bytes at a time, its LFs and its hyphens as bits; each line then
// costs a few bit operations instead of two searches byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text.h"
#include "index_reader.h"

namespace wox {

struct ChunkMarks {
    std::uint64_t line_feeds;
    std::uint64_t hyphens;
};

constexpr std::size_t chunk_size = 64;

// Bit i for byte 64k + i of the run; bytes past its end are neither.
ChunkMarks mark_chunk(LineView run, std::size_t k);

// Calls visit(line, column) for each line, cut at the longest text as the
// reader cuts lines, until it returns false or the first line is done.
template <class Visit>
void visit_lines_backwards(LineView run, Visit&& visit) {
    if (run.size == 0) return;
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    auto below = [](std::size_t bit) { return (std::uint64_t{1} << bit) - 1; };

    std::size_t cr = run.size - 2;
    std::size_t k = cr / chunk_size;
    ChunkMarks marks = mark_chunk(run, k);
    // Bit i of `triples` set where byte 64k + i begins "---"; the hyphens
    // above the last line's CR do not matter to any line.
    std::uint64_t hyphens_above = 0;
    auto triples_of = [&] {
        std::uint64_t h = marks.hyphens;
        return h & (h >> 1 | hyphens_above << 63) & (h >> 2 | hyphens_above << 62);
    };
    std::uint64_t triples = triples_of();
    std::size_t lowest_above = none;  // the first "---" past this chunk
    std::uint64_t feeds = marks.line_feeds & below(cr % chunk_size);

    for (;;) {
        while (feeds == 0 && k > 0) {
            if (triples) lowest_above = k * chunk_size + static_cast<std::size_t>(__builtin_ctzll(triples));
            hyphens_above = marks.hyphens;
            marks = mark_chunk(run, --k);
            triples = triples_of();
            feeds = marks.line_feeds;
        }
        std::size_t start = feeds ? k * chunk_size + chunk_size - static_cast<std::size_t>(__builtin_clzll(feeds)) : 0;
        std::uint64_t own = start < (k + 1) * chunk_size ? triples & ~below(start % chunk_size) : 0;
        std::size_t marker = own ? k * chunk_size + static_cast<std::size_t>(__builtin_ctzll(own)) : lowest_above;
        std::size_t size = cr - start < common::Text::longest ? cr - start : common::Text::longest;
        std::size_t column = marker != none && marker + 2 < start + size ? marker - start + 1 : 0;
        if (!visit(LineView{run.data + start, size}, column) || start == 0) return;

        cr = start - 2;
        feeds = cr >= k * chunk_size ? feeds & below(cr % chunk_size) : 0;
    }
}

}  // namespace wox
