#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/double/fake_platform.h"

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

Outcome run_wox(const std::string& index, const std::string& tail, std::size_t block = 512) {
    fake::FakePlatform p;
    p.files["\\treeinfo.wox"] = index;
    p.tail = tail;
    p.block_size = block;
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

void check(const Case& c) {
    for (std::size_t block : {1u, 3u, 64u, 100u, 512u}) {
        Outcome o = run_wox(c.index, c.tail, block);
        if (c.failure.empty()) {
            EXPECT_EQ(o.status, 0) << c.what;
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
    };
    for (const Case& c : cases) check(c);
}

TEST(Lookup, PathLongerThanTheInterpreterTakes) {
    // "cd" and a path of 122 characters is as long as a command line gets.
    auto deep = [](std::size_t last) {
        std::string index = header + "\\---" + std::string(60, 'A') + "\r\n";
        index += "    \\---" + std::string(last, 'B') + "\r\n";
        return index;
    };
    check(
        {"122 characters", deep(60), "bbb", "cd\\" + std::string(60, 'A') + "\\" + std::string(60, 'B'), ""});
    check({"123 characters", deep(61), "bbb", "", "Illegal function call"});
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
