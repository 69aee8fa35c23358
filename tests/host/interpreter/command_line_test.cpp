/*
 * Checks how host::parse_command_line splits a line into command name, arguments and redirection,
 * without running anything. A table pairs each line with the five fields expected of it, and one
 * loop parses and compares them.
 */
#include "host/interpreter/command_line.h"

#include <gtest/gtest.h>

namespace {

// The name is expected in capitals and the arguments as typed. An empty target alone is ambiguous:
// "echo x>" has one with redirected set, a line without redirection has one with it clear.
struct Case {
    const char* line;
    const char* name;
    const char* arguments;
    bool redirected;
    const char* target;
    bool append;
};

TEST(CommandLine, TakesLinesApartAsDos) {
    // In "echo hi > out.txt rest" the blank before the sign and the one after the file name both
    // stay, giving " hi  rest". CD loses the blanks before its path but keeps those after it.
    const Case cases[] = {
        // What wox hands over.
        {"echo Making A New Info Tree", "ECHO", " Making A New Info Tree", false, "", false},
        {"Echo Mo Match Found", "ECHO", " Mo Match Found", false, "", false},
        {"cd\\", "CD", "\\", false, "", false},
        {"tree/a>treeinfo.wox", "TREE", "/a", true, "treeinfo.wox", false},
        {"cd\\TOOLS\\BIN\\ZIP", "CD", "\\TOOLS\\BIN\\ZIP", false, "", false},
        // Names end at any delimiter, in any case.
        {"CHDIR ..", "CHDIR", "..", false, "", false},
        {"cd..", "CD", "..", false, "", false},
        {"echo.", "ECHO", ".", false, "", false},
        {"  ,;TrEe /A", "TREE", " /A", false, "", false},
        {"", "", "", false, "", false},
        {"dir/w", "DIR", "/w", false, "", false},
        // Redirection anywhere in the line; the last one counts.
        {"echo hi > out.txt rest", "ECHO", " hi  rest", true, "out.txt", false},
        {"echo hi>>log", "ECHO", " hi", true, "log", true},
        {"echo a>one>two", "ECHO", " a", true, "two", false},
        {"echo x>", "ECHO", " x", true, "", false},
        // A CD's path is taken as it stands: no character in it is syntax.
        {"cd \\A>B", "CD", "\\A>B", false, "", false},
        {"cd\\$(touch PWNED)\\x;touch PWNED", "CD", "\\$(touch PWNED)\\x;touch PWNED", false, "", false},
        {"cd\\`id`|more \"q\" *>>", "CD", "\\`id`|more \"q\" *>>", false, "", false},
        {"cd\\TRAILING  ", "CD", "\\TRAILING  ", false, "", false},
    };
    for (const Case& c : cases) {
        host::CommandLine got = host::parse_command_line(c.line);
        // EXPECT lets the remaining rows run after a mismatch, and the line printed tells which
        // row failed.
        EXPECT_EQ(got.name, c.name) << c.line;
        EXPECT_EQ(got.arguments, c.arguments) << c.line;
        EXPECT_EQ(got.redirected, c.redirected) << c.line;
        EXPECT_EQ(got.target, c.target) << c.line;
        EXPECT_EQ(got.append, c.append) << c.line;
    }
}

}  // namespace
