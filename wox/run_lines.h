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
// is done. Returns where the last line visited starts.
template <class Visit>
std::size_t visit_lines_backwards(const PlainRun& run, Visit&& visit) {
    if (run.lines.size == 0) return 0;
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
        if (!visit(LineView{run.lines.data + start, size}, column) || start == 0) return start;

        cr = start - 2;
        returns = cr >= k * word ? returns & below(cr % word) : 0;
    }
}

namespace lowering {

constexpr std::size_t word = marks_per_word;

inline std::uint64_t below(std::size_t bit) {
    return bit >= word ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1;
}

// Where the lines of words [0, end) start: after each CR LF, and at the run's
// start.
inline std::uint64_t starts(const RunMarks& marks, std::size_t k) {
    return marks.returns[k] << 2 | (k ? marks.returns[k - 1] >> 62 : 1);
}

// Turns the hyphen marks of the words from first_start's to `end` into one
// bit a line, for the lines from first_start (where one starts) on: where
// its first "---" begins, or its CR when it has none. A line's bit is found
// by adding its start into the run of bytes that are neither: the carry
// stops at the first that is. False, with the marks left half done, when a
// line may be longer than a text, which the reader cuts, perhaps with its
// marker.
inline bool mark_first_markers(const RunMarks& marks, std::size_t first_start, std::size_t end) {
    constexpr std::size_t longest_words = common::Text::longest / word;
    std::size_t first = first_start / word;
    std::uint64_t hyphens = marks.hyphens[first], carry = 0;
    for (std::size_t k = first, without_cr = 0; k < end; ++k) {
        // Without a branch: which words hold a CR follows no pattern.
        without_cr = (without_cr + 1) & (std::size_t{0} - std::size_t{marks.returns[k] == 0});
        if (without_cr >= longest_words) return false;
        std::uint64_t above = marks.hyphens[k + 1];
        std::uint64_t triples = hyphens & (hyphens >> 1 | above << 63) & (hyphens >> 2 | above << 62);
        std::uint64_t stops = triples | marks.returns[k], neither = ~stops;
        std::uint64_t begins =
            starts(marks, k) & (k == first ? ~below(first_start % word) : ~std::uint64_t{0});
        // The two additions in this order: the second adds to the first's sum
        // (one expression with | would leave their order open).
        std::uint64_t sum;
        bool first_carry = __builtin_add_overflow(neither, begins, &sum);
        bool second_carry = __builtin_add_overflow(sum, carry, &sum);
        carry = first_carry || second_carry;
        marks.hyphens[k] = (sum ^ neither) & stops;
        hyphens = above;
    }
    return true;
}

// Bit i set where one of the `width` (1 to 64) bits from i on in the pair
// (low, high) is.
inline std::uint64_t any_within(std::uint64_t low, std::uint64_t high, std::size_t width) {
    // The pair shifted down by 1 to 63 bits at a time, each step doubling
    // the bits covered, the last one making up the rest.
    auto fold = [&](std::size_t by) {
        low |= low >> by | high << (word - by);
        high |= high >> by;
    };
    std::size_t covered = 1;
    for (; covered * 2 <= width; covered *= 2) fold(covered);
    if (covered < width) fold(width - covered);
    return low;
}

// A width known when compiled.
template <std::size_t N>
struct FixedWidth {
    constexpr operator std::size_t() const { return N; }
};

// The highest word from k down to `bottom` (not below it) that may hold
// the start of a line lower than `width` + 1, for the words between the
// two ends of a search, which have no limits.
template <class Width>
std::size_t last_word_with_lower(const RunMarks& marks, std::size_t k, std::size_t bottom, Width width) {
    for (; k > bottom; --k) {
        std::uint64_t here = marks.hyphens[k];
        std::uint64_t near = starts(marks, k) & any_within(here, marks.hyphens[k + 1], width);
        if (near | (here & marks.returns[k])) return k;
    }
    return k;
}

#if defined(__SSE2__)
using WordSearch = std::size_t (*)(const RunMarks&, std::size_t, std::size_t);

template <std::size_t N>
std::size_t last_word_with_lower_of_width(const RunMarks& marks, std::size_t k, std::size_t bottom) {
    return last_word_with_lower(marks, k, bottom, FixedWidth<N>{});
}

template <std::size_t N>
constexpr void fill_word_searches(WordSearch* table) {
    table[N] = &last_word_with_lower_of_width<N>;
    if constexpr (N > 1) fill_word_searches<N - 1>(table);
}

// One search for each width a search can have.
struct WordSearches {
    WordSearch of_width[word + 1] = {};
    constexpr WordSearches() { fill_word_searches<word>(of_width); }
};
#endif

// With the width known when compiled, its folds are a few fixed shifts;
// the DOS build, short of room for code, has one search for all widths.
inline std::size_t search_words_between(const RunMarks& marks, std::size_t k, std::size_t bottom,
                                        std::size_t width) {
#if defined(__SSE2__)
    static constexpr WordSearches searches;
    return searches.of_width[width](marks, k, bottom);
#else
    return last_word_with_lower(marks, k, bottom, width);
#endif
}

// The first line start in the words from `first` on, or `from` when none
// comes before it.
inline std::size_t first_start_from(const RunMarks& marks, std::size_t first, std::size_t from) {
    for (std::size_t k = first; k * word < from; ++k)
        if (std::uint64_t s = starts(marks, k)) {
            std::size_t at = k * word + static_cast<std::size_t>(__builtin_ctzll(s));
            return at < from ? at : from;
        }
    return from;
}

// The start of the line that holds byte `at`.
inline std::size_t start_of(const RunMarks& marks, std::size_t at) {
    for (std::size_t k = at / word;; --k)
        if (std::uint64_t s = starts(marks, k) & below(k == at / word ? at % word + 1 : word))
            return k * word + word - 1 - static_cast<std::size_t>(__builtin_clzll(s));
}

// Where a search for lower lines came to: the lowest column so far, and
// where the line that has it starts.
struct Lowered {
    std::size_t from;
    std::size_t lowest;
    bool done;  // the visit said so, the first line was done, or the root
};

// The lines that start in [floor, from) and are lower than every line after
// them, as visit_lowering_lines_backwards gives them, with the marks of
// those lines made by mark_first_markers and the lowest column so far at
// most 65.
template <class Visit>
Lowered search_lower_lines(const PlainRun& run, std::size_t floor, std::size_t from, std::size_t lowest,
                           Visit& visit) {
    const std::uint64_t* marks = run.marks.hyphens;
    const std::uint64_t* returns = run.marks.returns;
    auto first_bit = [](const std::uint64_t* bits, std::size_t at) {  // the first set bit from `at` on
        std::size_t k = at / word;
        std::uint64_t m = bits[k] & ~below(at % word);
        while (m == 0) m = bits[++k];
        return k * word + static_cast<std::size_t>(__builtin_ctzll(m));
    };
    auto last_bit = [](std::size_t k, std::uint64_t m) {
        return k * word + word - 1 - static_cast<std::size_t>(__builtin_clzll(m));
    };
    if (floor >= from) return Lowered{from, lowest, false};
    std::size_t top = (from - 1) / word, bottom = floor / word;
    for (std::size_t k = top; lowest > 2;) {
        // The words in between, at the speed of the width come to.
        if (k < (from - 1) / word && k > bottom) k = search_words_between(run.marks, k, bottom, lowest - 1);
        std::uint64_t limit =
            below(from - k * word) & (k == bottom ? ~below(floor % word) : ~std::uint64_t{0});
        std::uint64_t here = marks[k] & limit, above = k < top ? marks[k + 1] : 0;
        std::uint64_t near = starts(run.marks, k) & limit & any_within(here, above, lowest - 1);
        std::uint64_t bare = here & returns[k];  // the ends of lines with no marker
        if ((near | bare) == 0) {
            if (k == bottom) return Lowered{floor, lowest, floor == 0};
            --k;
            continue;
        }
        std::size_t start = near && (!bare || last_bit(k, near) > last_bit(k, bare))
                                ? last_bit(k, near)
                                : start_of(run.marks, last_bit(k, bare));
        std::size_t mark = first_bit(marks, start), cr = first_bit(returns, start);
        lowest = mark == cr ? 0 : mark - start + 1;
        if (!visit(LineView{run.lines.data + start, cr - start}, lowest) || start == 0)
            return Lowered{start, lowest, true};
        from = start;
        if (from == floor) return Lowered{floor, lowest, false};
        k = (from - 1) / word;
    }
    return Lowered{from, lowest, true};
}

}  // namespace lowering

// Calls visit(line, column) for each line of the run, from the last back,
// whose column is smaller than that of every line after it, until it
// returns false or the first line is done.
//
// Most lines are not: under a deep directory a run can hold thousands of
// lines and none lower than the few it starts with. So after the first
// lines, looked at one by one, the next lower line is searched for a word
// of marks at a time: a line's column is below `lowest` when its first
// "---" begins within lowest - 1 bytes of its start, or it has none (its
// CR is its mark then).
template <class Visit>
void visit_lowering_lines_backwards(const PlainRun& run, Visit&& visit) {
    using namespace lowering;
    constexpr std::size_t one_by_one = 128, near_words = 64, none = static_cast<std::size_t>(-1);
    std::size_t lowest = none, seen = 0;
    bool stopped = false;
    auto lower = [&](LineView line, std::size_t column) {
        if (column >= lowest) return true;
        lowest = column;
        stopped = !visit(line, column);
        return !stopped;
    };
    std::size_t from = visit_lines_backwards(
        run, [&](LineView line, std::size_t column) { return lower(line, column) && ++seen < one_by_one; });
    if (stopped || from == 0) return;
    // Columns past what the search can see stay one by one, and so do the
    // runs that may hold a line longer than a text, whose marker the cut
    // can take off.
    // The search looks near `from` first, where a drawing that often comes
    // back to the root has its next root line, and marks the rest of the
    // run only when it must.
    if (lowest <= word + 1) {
        std::size_t top = (from - 1) / word;  // the last word with bytes before `from`
        std::size_t first = top > near_words ? top - near_words : 0;
        mark_run(run.lines.data, run.lines.size, first ? first - 1 : 0, top + 2, run.marks);
        std::size_t near = first ? first_start_from(run.marks, first, from) : 0;
        if (mark_first_markers(run.marks, near, top + 1)) {
            Lowered got = search_lower_lines(run, near, from, lowest, visit);
            if (got.done) return;
            from = got.from;
            lowest = got.lowest;
            top = (from - 1) / word;
            mark_run(run.lines.data, run.lines.size, 0, top + 2, run.marks);
            if (mark_first_markers(run.marks, 0, top + 1)) {
                search_lower_lines(run, 0, from, lowest, visit);
                return;
            }
        }
    }
    visit_lines_backwards(PlainRun{LineView{run.lines.data, from}, run.marks}, lower);
}

}  // namespace wox
