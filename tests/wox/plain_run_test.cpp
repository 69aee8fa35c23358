// The pieces that let the lookup pass plain lines in bulk: the scan for
// where a run breaks, the marks of its CRs and hyphens, and the ancestry
// kept from runs taken backwards. The lookup tests show them at work; these
// show each against a plain reference, at every place in the vector lanes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/double/core_test.h"
#include "wox/ancestry.h"
#include "wox/run_break.h"

namespace {

using wox::Wanted;

const Wanted zip{"ZIP", 3};

// The break found in all of `s`, as the reader asks for it.
std::size_t run_break(const std::string& s, Wanted wanted = zip) {
    return wox::find_run_break(s.data(), 0, s.size() - 2, s.size(), wanted);
}

// Plain bytes with CR LF pairs here and there, but none within a few bytes
// of `near`.
std::string plain_bytes(std::size_t size, std::size_t near) {
    std::string s(size, 'A');
    for (std::size_t i = 5; i + 1 < size; i += 37)
        if (i + 4 < near || i > near + 5) s.replace(i, 2, "\r\n");
    return s;
}

TEST(RunBreak, FindsEachKindOfBreakAtEveryPlace) {
    struct Kind {
        const char* what;
        std::string bytes;  // put in at the place
        std::size_t back;   // how far before the place the break is seen
    };
    const Kind kinds[] = {
        {"NUL", std::string(1, '\0'), 0},
        {"Ctrl-Z", "\x1a", 0},
        {"CR without LF", "\r", 0},
        {"LF without CR", "\n", 1},
        {"LF without CR after a hyphen", "-\n", 0},
        {"hyphen and the whole tail", "-ZIP", 0},
    };
    for (const Kind& kind : kinds) {
        for (std::size_t at = 1; at < 200; ++at) {
            std::string s = plain_bytes(260, at);
            s.replace(at, kind.bytes.size(), kind.bytes);
            EXPECT_EQ(run_break(s), at - kind.back) << kind.what << " at " << at;
        }
    }
}

// What the lanes let through, the hyphen, the first and the last byte in
// place, is compared whole: at every place in the lanes, only the whole
// tail breaks the run, however many near misses stand before it.
TEST(RunBreak, NearMissesPassAndTheWholeTailBreaks) {
    const Wanted setup{"SETUP", 5};
    for (std::size_t at = 1; at < 200; ++at) {
        std::string s(300, 'A');
        for (std::size_t i = 0; i + 6 <= at; i += 6) s.replace(i, 6, i % 12 ? "-SETXP" : "-SXTUP");
        EXPECT_EQ(run_break(s, setup), s.size() - 2) << "near misses up to " << at;
        s.replace(at, 6, "-SETUP");
        EXPECT_EQ(run_break(s, setup), at) << "the tail at " << at;
    }
}

// An occurrence that the bytes before `end` hold only in part may go on
// past them, so it breaks; one that they show to differ does not.
TEST(RunBreak, AnOccurrenceCutOffAtTheEndBreaks) {
    for (std::size_t at = 60; at < 140; ++at) {
        std::string s = plain_bytes(at, at) + "-ZI";
        EXPECT_EQ(run_break(s), at) << "-ZI at " << at;
        s = plain_bytes(at, at) + "-ZA";
        EXPECT_EQ(run_break(s), s.size() - 2) << "-ZA at " << at;
    }
}

TEST(RunBreak, PassesWhatCannotBreak) {
    std::string s = plain_bytes(300, 100);
    // A hyphen and the first byte only, where three must follow; a tab.
    s.replace(100, 4, "-ZX\t");
    EXPECT_EQ(run_break(s), s.size() - 2);
    EXPECT_EQ(run_break(s, Wanted{"Z", 1}), 100u);
    // From any start, to any end.
    for (std::size_t from = 0; from < 70; ++from)
        for (std::size_t to : {from, from + 1, from + 63, from + 64, from + 65, std::size_t{298}})
            EXPECT_EQ(wox::find_run_break(s.data(), from, to < 99 ? to : 99, s.size(), Wanted{"Q", 1}),
                      to < 99 ? to : 99u)
                << from << " to " << to;
}

TEST(RunMarks, MatchEveryByte) {
    std::mt19937 random(7);
    const char alphabet[] = "-\r\nA|+ ";
    for (std::size_t size = 1; size < 300; size += 7) {
        std::string s;
        for (std::size_t i = 0; i < size; ++i) s += alphabet[random() % 7];
        std::size_t words = size / wox::marks_per_word + 1;
        std::vector<std::uint64_t> returns(words, ~0ull), hyphens(words, ~0ull);
        wox::mark_run(s.data(), size, 0, words, wox::RunMarks{returns.data(), hyphens.data()});
        for (std::size_t i = 0; i < words * 64; ++i) {
            bool cr = i < size && s[i] == '\r', hyphen = i < size && s[i] == '-';
            ASSERT_EQ(returns[i / 64] >> i % 64 & 1, cr) << size << " byte " << i;
            ASSERT_EQ(hyphens[i / 64] >> i % 64 & 1, hyphen) << size << " byte " << i;
        }
    }
}

// A drawing of lines with known marker columns, and the parents a table of
// every line gives: the nearest earlier line with a smaller column.
struct Drawing {
    std::vector<std::string> lines;
    std::vector<std::size_t> columns;

    // A deep drawing keeps below the root: its lines at column 2 or less,
    // where a walk ends, are rare, and runs of it long.
    void add(std::mt19937& random, bool deep = false) {
        std::size_t i = lines.size();
        std::size_t pick = deep ? random() % 200 : random() % 20;
        std::string line;
        if (pick == 0) {
            line = "NOMARK";  // column 0
        } else if (pick == 1) {
            line = "---AT1";  // column 1
        } else {
            // Prefix groups up to past a word of marks, some names with hyphens.
            std::size_t groups = pick == 2 ? 0 : deep ? 1 + random() % 18 : random() % 20;
            for (std::size_t g = 0; g < groups; ++g) line += random() % 2 ? "|   " : "    ";
            // Now and then a column between those of the groups, so that a
            // search that is off by one column misses it.
            if (deep && random() % 8 == 0) line.append(1 + random() % 3, ' ');
            line += random() % 2 ? "+---N" : "\\---N";
            if (random() % 4 == 0) line += "-X---Y";
        }
        line += std::to_string(i);
        lines.push_back(line);
        columns.push_back(wox::marker_column(wox::LineView{line.data(), line.size()}));
    }

    // The walk from a line at `column` after them all: the names met, up to
    // the first at column 2 or less, where a walk ends one way or the other.
    std::vector<std::string> walk(std::size_t column) const {
        std::vector<std::string> met;
        for (std::size_t i = lines.size(); i > 0 && column > 2;) {
            --i;
            if (columns[i] >= column) continue;
            met.push_back(lines[i]);
            column = columns[i];
        }
        return met;
    }
};

std::vector<std::string> walk(wox::Ancestry& ancestry, std::size_t column) {
    std::vector<std::string> met;
    while (column > 2) {
        ancestry.drop_from(column);
        if (ancestry.empty()) break;
        wox::LineView top = ancestry.top();
        met.emplace_back(top.data, top.size);
        column = wox::marker_column(top);
    }
    return met;
}

class RunAncestry : public fake::CoreTest {};

// Lines come in runs and one by one, their bytes are overwritten as soon
// as the ancestry has them, and every walk still meets what the table of
// every line would have met. Long runs of a deep drawing are searched for
// their lower lines a word of marks at a time, past columns the search can
// take and below them.
TEST_F(RunAncestry, KeepsWhatATableOfEveryLineWouldFind) {
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        bool deep = round % 2;
        Drawing drawing;
        wox::Ancestry ancestry;
        std::vector<std::string> buffers;
        std::size_t lines = random() % (deep ? 600 : 60);
        while (drawing.lines.size() < lines) {
            std::size_t first = drawing.lines.size(), count = 1 + random() % (deep ? 300 : 12);
            for (std::size_t i = 0; i < count; ++i) drawing.add(random, deep);
            if (count == 1 && random() % 2) {
                const std::string& line = drawing.lines.back();
                buffers.push_back(line);
                ancestry.keep(wox::LineView{buffers.back().data(), line.size()}, drawing.columns.back());
            } else {
                std::string run;
                for (std::size_t i = first; i < drawing.lines.size(); ++i) run += drawing.lines[i] + "\r\n";
                buffers.push_back(run);
                std::vector<std::uint64_t> returns(run.size() / 64 + 1), hyphens(run.size() / 64 + 1);
                ancestry.keep_run(wox::PlainRun{wox::LineView{buffers.back().data(), run.size()},
                                                wox::RunMarks{returns.data(), hyphens.data()}});
            }
            for (std::string& b : buffers) b.assign(b.size(), '#');
        }
        // A walk pops what it passes, so one walk a round.
        std::size_t column = 3 + random() % 100;
        EXPECT_EQ(walk(ancestry, column), drawing.walk(column)) << "round " << round << " column " << column;
    }
}

// A line at `column`: spaces up to its marker, or no marker at all for 0.
std::string line_at(std::size_t column, const std::string& name) {
    if (column == 0) return "NOMARK" + name;
    return std::string(column - 1, ' ') + "---" + name;
}

// One lower line far back in a long run, below hundreds of lines at the
// same column, which is past what is looked at one line at a time: the
// search for it goes a word of marks at a time, and must find it at every
// column below theirs, the one right below included, wherever it stands in
// its word.
TEST_F(RunAncestry, FindsALowerLineFarBackInALongRunAtEveryColumnBelow) {
    for (std::size_t above : {6, 10, 33, 64, 65}) {
        for (std::size_t lower : {above - 1, above - 4, std::size_t{3}, std::size_t{2}, std::size_t{0}}) {
            for (std::size_t shift = 0; shift < 64; shift += 7) {
                Drawing drawing;
                auto add = [&](std::string line) {
                    drawing.columns.push_back(wox::marker_column(wox::LineView{line.data(), line.size()}));
                    drawing.lines.push_back(std::move(line));
                };
                add(std::string(shift, ' ') + "---ROOT");
                add(line_at(lower, "LOW"));
                for (int i = 0; i < 400; ++i) add(line_at(above, "N" + std::to_string(i)));
                std::string run;
                for (const std::string& line : drawing.lines) run += line + "\r\n";
                std::vector<std::uint64_t> returns(run.size() / 64 + 1), hyphens(run.size() / 64 + 1);
                wox::Ancestry ancestry;
                ancestry.keep_run(wox::PlainRun{wox::LineView{run.data(), run.size()},
                                                wox::RunMarks{returns.data(), hyphens.data()}});
                EXPECT_EQ(walk(ancestry, above + 1), drawing.walk(above + 1))
                    << "above " << above << " lower " << lower << " shift " << shift;
            }
        }
    }
}

}  // namespace

// The room a long line took while it was read goes back to the string
// space when the next line begins: after it, nearly the whole space can be
// had again.
TEST_F(RunAncestry, ALongLineGivesItsRoomBackWhenTheNextBegins) {
    wox::Ancestry ancestry;
    ancestry.start_line();
    const std::string long_line(common::Text::longest, 'X');
    for (std::size_t at = 0; at < long_line.size(); at += 1000)
        ancestry.add_to_line(long_line.data() + at, std::min<std::size_t>(1000, long_line.size() - at));
    ASSERT_EQ(ancestry.line_being_read().size, common::Text::longest);
    ancestry.start_line();
    char* most = common::string_space().allocate(sizeof storage - 4096);
    EXPECT_NE(most, nullptr);
    common::string_space().release(most);
}
