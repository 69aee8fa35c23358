// The lines of a plain run, from the last back to the first, each with its
// marker column.
//
// Going backwards means finding where each line starts. The run's CRs and
// hyphens are marked as bits, a stretch at a time as the walk comes to it,
// and give that and each line's first "---" in a few bit operations
// instead of two searches byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text.h"
#include "wox/ancestry.h"

namespace wox {

// Calls visit(line, column) for each line of the run, cut at the longest
// text as the reader cuts lines, until it returns false or the first line
// is done.
template <class Visit>
void visit_lines_backwards(const PlainRun& run, Visit&& visit) {
    if (run.lines.size == 0) return;
    constexpr std::size_t word = marks_per_word, stretch = 16, none = static_cast<std::size_t>(-1);
    auto below = [](std::size_t bit) { return (std::uint64_t{1} << bit) - 1; };

    std::size_t cr = run.lines.size - 2;  // the CR of the line in hand
    std::size_t k = cr / word;            // the word of marks in hand
    std::size_t marked = k + 1;           // words from here on are marked
    auto mark_down_to = [&](std::size_t lowest) {
        if (lowest >= marked) return;
        std::size_t first = lowest + 1 >= stretch ? lowest + 1 - stretch : 0;
        mark_run(run.lines.data, run.lines.size, first, marked, run.marks);
        marked = first;
    };
    mark_down_to(k);

    // Bit i of `triples` is set where byte 64k + i begins "---". Hyphens
    // past the last line's CR do not matter to any line.
    std::uint64_t hyphens_above = 0;
    auto triples_of = [&] {
        std::uint64_t h = run.marks.hyphens[k];
        return h & (h >> 1 | hyphens_above << 63) & (h >> 2 | hyphens_above << 62);
    };
    std::uint64_t triples = triples_of();
    std::size_t first_above = none;  // the first "---" in the words above
    std::uint64_t returns = run.marks.returns[k] & below(cr % word);

    for (;;) {
        // The line starts after the CR LF before it, or with the run.
        while (returns == 0 && k > 0) {
            if (triples) first_above = k * word + static_cast<std::size_t>(__builtin_ctzll(triples));
            hyphens_above = run.marks.hyphens[k];
            mark_down_to(--k);
            triples = triples_of();
            returns = run.marks.returns[k];
        }
        std::size_t start =
            returns ? k * word + word + 1 - static_cast<std::size_t>(__builtin_clzll(returns)) : 0;
        std::size_t size = cr - start < common::Text::longest ? cr - start : common::Text::longest;

        std::uint64_t own = start < (k + 1) * word ? triples & ~below(start % word) : 0;
        std::size_t marker = own ? k * word + static_cast<std::size_t>(__builtin_ctzll(own)) : first_above;
        std::size_t column = marker != none && marker + 2 < start + size ? marker - start + 1 : 0;
        if (!visit(LineView{run.lines.data + start, size}, column) || start == 0) return;

        cr = start - 2;
        returns = cr >= k * word ? returns & below(cr % word) : 0;
    }
}

}  // namespace wox
