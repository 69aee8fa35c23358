#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "tests/double/fake_platform.h"
#include "tests/support/lookup_model.h"

namespace {

const std::string header = "Directory tree of drive C:\r\nVolume serial 1234-ABCD\r\nC:.\r\n";

// A small drive drawn as the index, its levels not in sorted order.
std::string tools_tree() {
    std::ifstream in(WOX_FIXTURES "/tools_tree.wox", std::ios::binary);
    EXPECT_TRUE(in) << "the fixture tools_tree.wox is missing";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
    int status;
    std::vector<std::string> commands;
    std::string report;  // the message of a failure report
};

Outcome run_wox(const std::string& index, const std::string& tail, std::size_t block = 512,
                std::size_t pool = 1 << 20, std::size_t longest_command_line = 124) {
    fake::FakePlatform p;
    p.longest_command_line_size = longest_command_line;
    p.files["\\treeinfo.wox"] = index;
    p.tail = tail;
    p.block_size = block;
    p.text_storage_size = pool;
    Outcome o{fake::run(p, common::this_program), p.commands, ""};
    if (o.status == 255) {
        auto at = p.stdout_text.find(" in module WOX      at address ");
        o.report = p.stdout_text.substr(2, at - 2);
    }
    EXPECT_EQ(p.open_handles(), 0u) << "a file was left open";
    return o;
}

struct Case {
    const char* what;
    std::string index;
    std::string tail;
    std::string command;  // handed over; empty when the run fails
    std::string failure;  // the report's message
};

// No match ends with 1, after its message.
int status_of(const std::string& command) { return command == "Echo Mo Match Found" ? 1 : 0; }

void check(const Case& c) {
    for (std::size_t block : {1u, 3u, 64u, 100u, 512u}) {
        Outcome o = run_wox(c.index, c.tail, block);
        if (c.failure.empty()) {
            EXPECT_EQ(o.status, status_of(c.command)) << c.what;
            EXPECT_EQ(o.commands, std::vector<std::string>{c.command}) << c.what << " / block " << block;
        } else {
            EXPECT_EQ(o.status, 255) << c.what;
            EXPECT_EQ(o.report, c.failure) << c.what;
            EXPECT_TRUE(o.commands.empty()) << c.what;
        }
    }
}

TEST(Lookup, FindsEachDirectoryOfTheDrawing) {
    const std::string drawing = tools_tree();
    Case cases[] = {
        {"let", drawing, "let", "cd\\LETTERS", ""},
        {"zip", drawing, "zip", "cd\\TOOLS\\BIN\\ZIP", ""},
        {"s", drawing, "s", "cd\\TOOLS\\SRC", ""},
        {"ray", drawing, "ray", "cd\\TOOLS\\BIN\\X-RAY", ""},
        {"old", drawing, "old", "cd\\TOOLS\\SRC\\OLD", ""},
        {"chess", drawing, "chess", "cd\\GAMES\\CHESS", ""},
        {"xyz", drawing, "xyz", "Echo Mo Match Found", ""},
    };
    for (const Case& c : cases) check(c);
}

TEST(Lookup, WhatMatches) {
    const std::string drawing = tools_tree();
    Case cases[] = {
        {"after a letter only", drawing, "OOLS", "Echo Mo Match Found", ""},
        {"a path never matches", drawing, "TOOLS\\BIN", "Echo Mo Match Found", ""},
        {"a hyphen alone", drawing, "-", "Echo Mo Match Found", ""},
        {"trailing space kept", drawing, "tools ", "Echo Mo Match Found", ""},
        {"small letters unreachable", header + "+---Work\r\n\\---WORK\r\n", "work", "cd\\WORK", ""},
        {"one letter after the marker", header + "+---Work\r\n", "w", "cd\\Work", ""},
        {"first occurrence only", header + "+---ZAP-ZAP\r\n\\---ZAP\r\n", "zap", "cd\\ZAP-ZAP", ""},
        {"first occurrence not after a hyphen", header + "+---AZ-Z\r\n\\---ZED\r\n", "z", "cd\\ZED", ""},
        {"first in listing order wins", header + "+---A\r\n|   \\---DOCS\r\n\\---DOCS\r\n", "docs",
         "cd\\A\\DOCS", ""},
        {"column 1 is no match", header + "+---A\r\n\\---B+C\r\n", "+", "Echo Mo Match Found", ""},
        {"a tab is searched for", header + "+---A\tB\r\n", "\t", "Echo Mo Match Found", ""},
    };
    for (const Case& c : cases) check(c);
}

TEST(Lookup, HowTheIndexIsRead) {
    Case cases[] = {
        {"Ctrl-Z ends the index", header + "+---A\r\n\x1a\\---ZIP\r\n", "zip", "Echo Mo Match Found", ""},
        {"an empty last line", header + "\\---A\r\n\r\n", "b", "Echo Mo Match Found", ""},
        {"last line without CR", header + "+---A\r\n\\---ZIP", "zip", "cd\\ZIP", ""},
        {"NULs dropped", std::string("C:\0.\r\n+--\0-A\0B\r\n", 17), "ab", "cd\\AB", ""},
        {"LF only is one item", "Tree\nC:.\n+---A\n", "a", "", "Input past end of file"},
        {"root line with spaces", "Listing\r\n  C:.\r\n\\---ZIP\r\n", "zip", "cd\\ZIP", ""},
        {"reading goes on after the root item", "Listing,C:.,\r\n\\---ZIP\r\n", "zip", "cd\\ZIP", ""},
        {"quoted header items", "\"a, \r\nb\" , C:.\r\n\\---ZIP\r\n", "zip", "cd\\ZIP", ""},
        {"LF inside a line", header + "+---A\nB\r\n\\---C\r\n", "c", "cd\\C", ""},
        {"CR after an inner LF stays", header + "+---A\n\rB\r\n\\---C\r\n", "a", "cd\\A\n\rB", ""},
        {"no root line", "+---A\r\n\\---B\r\n", "a", "", "Input past end of file"},
        {"nothing after the root line", header, "a", "", "Input past end of file"},
        {"empty index", "", "a", "", "Input past end of file"},
        {"an LF in a header item is skipped", "\nC:.\r\n\\---ZIP\r\n", "zip", "cd\\ZIP", ""},
        {"and so is a CR after it", "Tree\n\rC:.\r\n\\---ZIP\r\n", "zip", "", "Input past end of file"},
        {"a quoted root item's CR LF is taken", "\"C:.\"\r\n\\---ZIP\r\n", "zip", "cd\\ZIP", ""},
        {"a CR alone after a quote begins a line", "\"C:.\"\r\\---ZIP\r\n", "zip", "cd\\ZIP", ""},
        {"and is an empty line at the end", "\"C:.\"\r", "b", "Echo Mo Match Found", ""},
        // The LF begins the first line, which the CR after it does not end.
        {"an LF first after the root item", "Listing,C:.,\n\r\n+---A\r\n|   \\---ZIP\r\n", "zip", "",
         "Illegal function call"},
    };
    for (const Case& c : cases) check(c);
}

TEST(Lookup, BrokenDrawings) {
    Case cases[] = {
        {"match with no parent line", header + "    \\---ZIP\r\n", "zip", "", "Illegal function call"},
        {"match without a branch marker", header + "X-ZIP\r\n", "zip", "", "Illegal function call"},
        {"ancestor without a branch marker", header + "JUNK\r\n    \\---ZIP\r\n", "zip", "",
         "Illegal function call"},
        {"line shorter than a group", header + "+---A\r\n\\-ZIP\r\n", "zip", "", "Illegal function call"},
        {"hyphens but no branch marker", header + "A-B-ZIP\r\n", "zip", "", "Illegal function call"},
        // What a longer header item left behind the last line is no part of it.
        {"two hyphens at the very end", std::string(20, '-') + ",C:.\r\n+---A\r\nX-ZIP--", "zip", "",
         "Illegal function call"},
        {"a marker at column 1 has no parent", header + "+---TOOLS\r\n---ZIP\r\n", "zip", "",
         "Illegal function call"},
    };
    for (const Case& c : cases) check(c);
}

// "cd" and the path make the line: as long as the platform's interpreter
// takes it (124 characters as specified, 123 on DOS, 4,095 for Linux's
// built-in one), and one more is refused, never cut.
TEST(Lookup, PathLongerThanTheInterpreterTakes) {
    for (std::size_t limit : {123u, 124u, 4095u}) {
        std::string first(limit / 2, 'A');
        for (std::size_t path : {limit - 2, limit - 1}) {
            std::string last(path - first.size() - 2, 'B');
            std::string index = header + "\\---" + first + "\r\n    \\---" + last + "\r\n";
            Outcome o = run_wox(index, "bbb", 512, 1 << 20, limit);
            if (path + 2 <= limit) {
                EXPECT_EQ(o.commands, std::vector<std::string>{"cd\\" + first + "\\" + last}) << limit;
                EXPECT_EQ(o.status, 0) << limit;
            } else {
                EXPECT_EQ(o.report, "Illegal function call") << limit << " / " << path;
                EXPECT_TRUE(o.commands.empty()) << limit;
            }
        }
    }
}

// Texts as long as a text can be, read where the storage holds them once:
// WOX.COM has about 37 KB of it and reads a sector at a time.
TEST(Lookup, LongTextsNeedTheirOwnRoomOnce) {
    constexpr std::size_t dos_pool = 37 * 1024;
    const std::string longest(common::Text::longest - 4, 'L');
    Case cases[] = {
        {"a line of 8,193 characters", header + "+---" + std::string(8189, 'L') + "\r\n\\---ZIP\r\n", "zip",
         "cd\\ZIP", ""},
        {"the longest line", header + "+---" + longest + "\r\n\\---ZIP\r\n", "zip", "cd\\ZIP", ""},
        {"the longest line later on",
         header + "+---A\r\n+---B\r\n|   \\---C\r\n+---" + longest + "\r\n|   \\---D\r\n\\---ZIP\r\n", "zip",
         "cd\\ZIP", ""},
        {"a header item of 17,000 characters", std::string(17000, 'H') + "\r\n" + header + "\\---ZIP\r\n",
         "zip", "cd\\ZIP", ""},
        {"the longest header item",
         std::string(common::Text::longest, 'H') + "\r\n" + header + "\\---ZIP\r\n", "zip", "cd\\ZIP", ""},
        // The path is too long for the interpreter, not for the storage.
        {"a matching name of 8,096 characters", header + "+---" + std::string(8096, 'Z') + "\r\n", "zzz", "",
         "Illegal function call"},
        {"a long name under a long line", header + "+---" + longest + "\r\n|   \\---ZIP\r\n", "zip", "",
         "Illegal function call"},
    };
    for (const Case& c : cases) {
        for (std::size_t block : {100u, 512u}) {
            Outcome o = run_wox(c.index, c.tail, block, dos_pool);
            if (c.failure.empty()) {
                EXPECT_EQ(o.commands, std::vector<std::string>{c.command}) << c.what << " / block " << block;
                EXPECT_EQ(o.status, status_of(c.command)) << c.what << ": " << o.report;
            } else {
                EXPECT_EQ(o.report, c.failure) << c.what << " / block " << block;
            }
        }
    }
}

// A chain of 1,024 levels, each line longer than the last, ahead of the
// line that matches: every line of it is kept until the match comes, and
// the lines need not fit more than once.
TEST(Lookup, KeepsADeepChainInRoomForItsLinesOnce) {
    std::string chain = header, groups;
    std::size_t kept = 0;
    for (std::size_t depth = 0; depth < 1024; ++depth, groups += "|   ") {
        std::string line = groups + "+---" + std::string(1000, 'D');
        chain += line + "\r\n";
        kept += line.size();
    }
    ASSERT_GT(chain.size(), 2'000'000u);
    // The lines, with a little to spare for the table and the buffers.
    std::size_t pool = kept + kept / 8 + 128 * 1024;
    for (std::size_t block : {512u, 64u * 1024}) {
        Outcome o = run_wox(chain + "\\---ZIP\r\n", "zip", block, pool);
        EXPECT_EQ(o.commands, std::vector<std::string>{"cd\\ZIP"}) << "block " << block << ": " << o.report;
        // A path too long for a command line fails as such, deep as it is.
        o = run_wox(chain + groups + "\\---YYY\r\n", "yyy", block, pool);
        EXPECT_EQ(o.report, "Illegal function call") << "block " << block;
    }
}

// Random drawings of short and long lines at random depths: the lookup
// needs room for what the ancestry keeps while a line is read, plus that
// line, once, and a small margin for its buffers and table, however the
// lines came and went.
TEST(Lookup, NeedsRoomForTheLinesItKeepsOnce) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 300; ++trial) {
        std::string index = header;
        std::vector<std::size_t> chain;  // the sizes of the lines kept, by depth
        std::size_t most = 0;
        for (int i = 0, lines = 5 + static_cast<int>(random() % 40); i < lines; ++i) {
            std::size_t depth = std::min<std::size_t>(random() % (chain.size() + 2), 30);
            std::size_t name = random() % 4 == 0 ? 1000 + random() % 12000 : 1 + random() % 40;
            std::string line;
            for (std::size_t d = 0; d < depth; ++d) line += "|   ";
            line += "+---" + std::string(name, 'A');
            std::size_t kept = 0;
            for (std::size_t size : chain) kept += size;
            most = std::max(most, kept + line.size());
            chain.resize(std::min(depth, chain.size()));
            chain.push_back(line.size());
            index += line + "\r\n";
        }
        index += "\\---ZIP\r\n";
        for (std::size_t block : {100u, 512u}) {
            Outcome o = run_wox(index, "zip", block, most + 4096);
            EXPECT_EQ(o.commands, std::vector<std::string>{"cd\\ZIP"})
                << "trial " << trial << ": " << o.report;
        }
    }
}

// A random drawing as TREE /A draws one: depth up to 30, some levels
// skipped (holes, as a broken or hand-made index has them), names short and
// long, and twins that differ only in case.
std::string random_drawing(std::mt19937& random, std::vector<std::string>& names) {
    std::string index = header;
    std::size_t depth = 0;
    for (int i = 0, lines = 1 + static_cast<int>(random() % 40); i < lines; ++i) {
        std::size_t step = random() % 8;
        if (step < 3 && depth > 0)
            depth -= 1 + random() % depth;
        else if (step == 7)
            depth += 2 + random() % 3;  // a hole
        else if (step > 4)
            ++depth;
        depth = i == 0 ? 0 : std::min<std::size_t>(depth, 30);
        std::string name = "D" + std::to_string(i);
        if (random() % 15 == 0) name += std::string(1 + random() % 2000, 'L');
        if (random() % 5 == 0 && !names.empty()) name = "d" + names.back().substr(1);  // a case twin
        std::string line;
        for (std::size_t d = 0; d < depth; ++d) line += random() % 3 ? "|   " : "    ";
        line += (random() % 2 ? "+---" : "\\---") + name;
        index += line + "\r\n";
        names.push_back(name);
    }
    return index;
}

// In a pool just large enough a lookup gives the model's result, and in one
// that is a grain smaller "Out of string space"; in no pool does it give
// another. The boundary is found by halving, each try checked on the way.
TEST(Lookup, TightPoolsGiveTheModelsResultOrRunOut) {
    std::mt19937 random(22);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<std::string> names;
        std::string index = random_drawing(random, names);
        const std::string& name = names[random() % names.size()];
        std::string tail = random() % 8 == 0 ? "zz" : name.substr(0, 6);
        model::Outcome expected = model::look_up(index, tail);
        for (std::size_t block : {100u, 512u}) {
            auto fits = [&](std::size_t pool) {
                Outcome o = run_wox(index, tail, block, pool);
                model::Outcome got{o.commands.empty() ? "" : o.commands[0], o.report};
                if (got.failure == "Out of string space") return false;
                EXPECT_EQ(model::describe(got), model::describe(expected))
                    << "trial " << trial << ", tail " << tail << ", block " << block << ", pool " << pool;
                return true;
            };
            std::size_t low = 0, high = 1 << 16;  // low runs out, high fits
            ASSERT_TRUE(fits(high)) << "trial " << trial;
            while (high - low > 8) {
                std::size_t middle = (low + high) / 2 / 8 * 8;
                (fits(middle) ? high : low) = middle;
            }
            EXPECT_FALSE(fits(high - 8)) << "trial " << trial << ", block " << block << ", pool " << high;
        }
    }
}

// Every way the buffer's end can cut the drawing, at every block size up
// to past its longest line: each tail of the worked example, and drawings
// with NULs, inner LFs and a Ctrl-Z, come to what the model comes to.
TEST(Lookup, EveryBlockSizeGivesTheModelsResult) {
    using namespace std::string_literals;
    const std::string indexes[] = {
        tools_tree(),
        header + "+---A\r\n|   +---B\0B\r\n|   |   \\---C\nC\r\n|   \\---D\r\n\\---E\r\n    \\---ZIP\r\n"s,
        "Tree\r\n\"C:.\"\r\r\n+---X-RAY\r\n|   \\---OLD\r\n\x1a\\---CHESS\r\n",
        // NULs between a CR and its LF, reaching past the buffer's end.
        header + "+---TOOLS\r" + std::string(20, '\0') + "\n|   +---SRC\r\0\0\0\n|   \\---OLD\r\n"s +
            "\\---ZIP\r" + std::string(30, '\0') + "\n    \\---D\r\n",
    };
    for (const std::string& index : indexes) {
        for (const char* tail : {"let", "zip", "s", "ray", "old", "chess", "xyz", "b", "c", "d", "tools"}) {
            std::string expected = model::describe(model::look_up(index, tail));
            for (std::size_t block = 1; block <= 48; ++block) {
                Outcome o = run_wox(index, tail, block);
                model::Outcome got{o.commands.empty() ? "" : o.commands[0], o.report};
                EXPECT_EQ(model::describe(got), expected) << tail << ", block " << block;
            }
        }
    }
}

TEST(Lookup, SearchesPastTheOldTableAndKeepsOnlyTheChain) {
    std::string index = header + "+---TOP\r\n";
    for (int i = 0; i < 100000; ++i) index += "|   +---D" + std::to_string(i) + "\r\n";
    index += "|   \\---LAST\r\n|       \\---ZIP\r\n";
    check({"far down", index, "zip", "cd\\TOP\\LAST\\ZIP", ""});
}

TEST(Lookup, MissingIndex) {
    fake::FakePlatform p;
    p.tail = "zip";
    EXPECT_EQ(fake::run(p, common::this_program), 255);
    EXPECT_EQ(p.stdout_text.substr(0, 47), "\r\nFile not found in module WOX      at address ");
    EXPECT_TRUE(p.commands.empty());
}

// What the interpreter said of its commands decides the status: a command
// it ran and reported failed ends wox with 1 after its own message; one it
// could not start is the failure report. The rebuild runs all three lines
// whatever became of each.
TEST(Statuses, FollowWhatTheInterpreterSays) {
    using common::RunOutcome;
    struct Case {
        const char* tail;
        RunOutcome outcome;
        int status;
        std::size_t commands;
    } cases[] = {
        {"", RunOutcome::ran, 0, 3},
        {"", RunOutcome::failed, 1, 3},
        {"", RunOutcome::not_started, 255, 1},
        {"", RunOutcome::out_of_memory, 255, 1},
        {"zip", RunOutcome::ran, 0, 1},
        {"zip", RunOutcome::failed, 1, 1},
        {"zip", RunOutcome::not_started, 255, 1},
        {"xyz", RunOutcome::ran, 1, 1},
        {"xyz", RunOutcome::failed, 1, 1},
        {"xyz", RunOutcome::out_of_memory, 255, 1},
    };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        p.files["\\treeinfo.wox"] = header + "\\---ZIP\r\n";
        p.tail = c.tail;
        p.run_outcome = c.outcome;
        std::string what = std::string("\"") + c.tail + "\", outcome " + std::to_string(int(c.outcome));
        EXPECT_EQ(fake::run(p, common::this_program), c.status) << what;
        EXPECT_EQ(p.commands.size(), c.commands) << what;
    }
}

// Any one of the rebuild's lines that fails makes its status, and the
// lines after it still run.
TEST(Statuses, OfTheRebuildAreThoseOfEachOfItsLines) {
    for (const char* failing : {"echo Making A New Info Tree", "cd\\", "tree/a>treeinfo.wox"}) {
        fake::FakePlatform p;
        p.run_outcomes[failing] = common::RunOutcome::failed;
        EXPECT_EQ(fake::run(p, common::this_program), 1) << failing;
        EXPECT_EQ(p.commands.size(), 3u) << failing;
    }
}

TEST(Rebuild, EmptyTailHandsOverTheThreeLines) {
    for (const char* tail : {"", "    "}) {
        fake::FakePlatform p;
        p.tail = tail;
        EXPECT_EQ(fake::run(p, common::this_program), 0);
        EXPECT_EQ(p.commands,
                  (std::vector<std::string>{"echo Making A New Info Tree", "cd\\", "tree/a>treeinfo.wox"}));
    }
}

}  // namespace
