#include "wox/candidates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/double/fake_platform.h"

namespace {

const std::string header = "Directory tree of drive C:\r\nC:.\r\n";

// ZIP first stands after a hyphen in ZIPPER, so that is where a jump to
// ZIP goes; in AZIP-ZIPS it first stands after a letter. SRC is in the
// drawing twice.
const std::string drawing = header +
                            "+---AZIP-ZIPS\r\n"
                            "+---TOOLS\r\n"
                            "|   +---SRC\r\n"
                            "|   |   \\---OLD\r\n"
                            "|   \\---BIN\r\n"
                            "|       +---X-ZIG\r\n"
                            "|       +---ZIPPER\r\n"
                            "|       \\---ZIP\r\n"
                            "\\---GAMES\r\n"
                            "    +---SRC\r\n"
                            "    \\---ZI\x01P\r\n";

// The first name's path just fits on the command line; its child's does not.
const std::string longest = std::string(121, 'L');
const std::string long_drawing = header + "+---" + longest + "\r\n|   \\---LOW\r\n\\---LAST\r\n";

// Names the listing would have left out, and a good name below one.
const std::string refused_drawing = header +
                                    "+---ZED\x7f\r\n"
                                    "+---ZEBRA\xc2\x9b\r\n"
                                    "+---ZEN/../../OUT\r\n"
                                    "+---EVIL\x1b]52;c;aGk=\x07\r\n"
                                    "|   \\---ZEST\r\n"
                                    "\\---ZERO\r\n";

// Names after a hyphen that would begin a group where a name stands.
const std::string group_drawing = header + "+---AT-|BAR\r\n\\---X-+ONE\r\n";

struct Case {
    const char* what;
    std::optional<std::string> index;  // none: no index at all
    std::string tail;
    std::string listed;
};

const Case cases[] = {
    {"each name once, in order, with the path a jump takes", drawing, "zi",
     "ZIG\t\\TOOLS\\BIN\\X-ZIG\nZIPPER\t\\TOOLS\\BIN\\ZIPPER\nZIP\t\\TOOLS\\BIN\\ZIPPER\n"},
    {"a name in two places has the first one's path", drawing, "sr", "SRC\t\\TOOLS\\SRC\n"},
    {"ancestors kept across every refill of the buffer", drawing, "old", "OLD\t\\TOOLS\\SRC\\OLD\n"},
    {"from the hyphen on", drawing, "zig", "ZIG\t\\TOOLS\\BIN\\X-ZIG\n"},
    {"a tail at column 1 follows nothing", drawing, "+", ""},
    {"no name matches", drawing, "xyz", ""},
    {"an empty tail lists every directory by its own path", drawing, "",
     "AZIP-ZIPS\t\\AZIP-ZIPS\nTOOLS\t\\TOOLS\nSRC\t\\TOOLS\\SRC\nOLD\t\\TOOLS\\SRC\\OLD\nBIN\t\\TOOLS\\BIN\n"
     "X-ZIG\t\\TOOLS\\BIN\\X-ZIG\nZIPPER\t\\TOOLS\\BIN\\ZIPPER\nZIP\t\\TOOLS\\BIN\\ZIP\nGAMES\t\\GAMES\n"
     "SRC\t\\GAMES\\SRC\n"},
    {"every directory, but none the listing leaves out nor below one", refused_drawing, "", "ZERO\t\\ZERO\n"},
    {"every directory, but none whose path is too long to hand over", long_drawing, "",
     longest + "\t\\" + longest + "\nLAST\t\\LAST\n"},
    {"no index", std::nullopt, "zi", ""},
    {"an empty index", "", "zi", ""},
    {"no root line", "just a header\r\n", "zi", ""},
    {"nothing after the root line", header, "zi", ""},
    {"a name whose jump would be too long to hand over is left out", long_drawing, "l",
     longest + "\t\\" + longest + "\nLAST\t\\LAST\n"},
    {"no name with DEL, C1 or a slash, nor a path through a control character", refused_drawing, "ze",
     "ZERO\t\\ZERO\n"},
    {"no name that begins as a group does", group_drawing, "|b", ""},
    {"nor one begun with a plus", group_drawing, "+o", ""},
};

TEST(Candidates, ListTheNamesTheLookupWouldMatch) {
    for (const Case& c : cases) {
        for (std::size_t block : {1u, 3u, 64u, 512u}) {
            fake::FakePlatform p;
            if (c.index) p.files["\\treeinfo.wox"] = *c.index;
            p.tail = c.tail;
            p.block_size = block;
            EXPECT_EQ(fake::run(p, wox::candidates_program), 0) << c.what;
            EXPECT_EQ(p.stdout_text, c.listed) << c.what << " / block " << block;
            EXPECT_TRUE(p.commands.empty()) << c.what;
            EXPECT_EQ(p.open_handles(), 0u) << c.what;
        }
    }
}

}  // namespace

// Found by the fuzzer: a match whose walk upward leaves the drawing fails
// as the jump would, and the index is closed once.
TEST(Candidates, ADrawingTheWalkCannotClimbFailsAsTheJumpWould) {
    fake::FakePlatform p;
    p.files["\\treeinfo.wox"] = header + "+---LETTE--SRC\r\n|   |   -X-RAY\r\n|       \\---ZIP\r\n";
    p.tail = "zip";
    EXPECT_EQ(fake::run(p, wox::candidates_program), 255);
    EXPECT_NE(p.stdout_text.find("Illegal function call"), std::string::npos);
    EXPECT_EQ(p.open_handles(), 0u);
}

TEST(Candidates, AtMostTheFirstTenThousandNamesAreListed) {
    std::string index = header;
    for (int i = 0; i < 10001; ++i) (index += "+---N") += std::to_string(i) + "\r\n";
    fake::FakePlatform p;
    p.files["\\treeinfo.wox"] = index;
    p.tail.assign(1, 'n');  // (assigned "n", GCC 12 warns of an overlap that cannot be)
    ASSERT_EQ(fake::run(p, wox::candidates_program), 0);
    std::size_t lines = 0;
    for (char c : p.stdout_text) lines += c == '\n';
    EXPECT_EQ(lines, 10000u);
    const std::string last = "N9999\t\\N9999\n";
    EXPECT_EQ(p.stdout_text.substr(p.stdout_text.size() - last.size()), last);
}

// A list the writer could not take whole is not done, though nothing in
// the index went wrong. (Enough names that the first write comes before
// the list ends.)
TEST(Candidates, AListThatCannotBeWrittenEndsWithStatusOne) {
    std::string index = header;
    for (int i = 0; i < 1000; ++i) (index += "+---N") += std::to_string(i) + "\r\n";
    fake::FakePlatform p;
    p.files["\\treeinfo.wox"] = index;
    p.tail.assign(1, 'n');
    const wox::CandidateWriter kept = wox::write_candidates;
    wox::write_candidates = [](const char*, std::size_t) { return false; };
    int status = fake::run(p, wox::candidates_program);
    wox::write_candidates = kept;
    EXPECT_EQ(status, 1);
}
