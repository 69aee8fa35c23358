// zeltomar as a user meets it: on an 80x25 terminal, read back cell by cell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/zeltomar/session.h"

namespace {

using namespace zeltomar_e2e;

// The stamp a clock reading of this second shows.
std::string stamp_of(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char s[64];
    if (local.tm_hour > 12)
        std::snprintf(s, sizeof s, "%2d:%02d:%02d", local.tm_hour - 12, local.tm_min, local.tm_sec);
    else
        std::snprintf(s, sizeof s, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return s;
}

// Rounded to the nearest second, a reading taken between the two times.
std::set<std::string> stamps_between(std::time_t from, std::time_t to) {
    std::set<std::string> s;
    for (std::time_t t = from; t <= to + 1; ++t) s.insert(stamp_of(t));
    return s;
}

TEST(Session, ReadyTimingResultsAndLeaving) {
    PtyTerminal t(zeltomar());
    ASSERT_TRUE(ready(t));
    EXPECT_EQ(t.row(1), "Zeltomar" + std::string(58, ' ') + "By Quorvandell");
    EXPECT_TRUE(t.cursor_visible());
    // Hidden first, and shown only once the header stood.
    ASSERT_GE(t.visibility_changes().size(), 2u);
    EXPECT_FALSE(t.visibility_changes()[0].visible);
    EXPECT_EQ(t.visibility_changes()[0].first_row, "");
    EXPECT_TRUE(t.visibility_changes()[1].visible);
    EXPECT_EQ(t.visibility_changes()[1].first_row.substr(0, 8), "Zeltomar");

    std::time_t before_start = std::time(nullptr);
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return shows(t, 7, 10, stop_prompt) && waiting_at(t, 7, 47); }));
    std::time_t after_start = std::time(nullptr);
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); })) << t.picture();
    std::time_t after_stop = std::time(nullptr);

    EXPECT_EQ(t.text(10, 10, 12), "Start Time  ");
    EXPECT_EQ(stamps_between(before_start, after_start).count(t.text(10, 22, 8)), 1u) << t.row(10);
    EXPECT_EQ(t.text(12, 10, 12), "Finish Time ");
    EXPECT_EQ(stamps_between(after_start, after_stop).count(t.text(12, 22, 8)), 1u) << t.row(12);
    EXPECT_TRUE(std::regex_match(t.row(15), std::regex(" {10}[0-9] seconds?"))) << t.row(15);
    for (int row : {2, 3, 4, 6, 8, 9, 11, 13, 14, 16, 20, 21, 22, 23, 24, 25})
        EXPECT_EQ(t.row(row), "") << row;

    t.type("e");
    expect_normal_end(t);
    EXPECT_TRUE(blank(t));
    EXPECT_EQ(t.cursor_row() * 100 + t.cursor_column(), 101);
}

TEST(Menu, LeavingKeys) {
    for (const char* leave : {"e", "E", "\033"}) {
        PtyTerminal t(zeltomar());
        ASSERT_TRUE(to_menu(t)) << leave;
        t.type(leave);
        expect_normal_end(t);
        EXPECT_TRUE(blank(t)) << leave;
    }
}

TEST(Menu, ContinueAndNewSequence) {
    // With fractions kept, a timing of a few hundredths leaves a total above 0.
    PtyTerminal t(zeltomar("d"));
    ASSERT_TRUE(ready(t));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return shows(t, 7, 10, stop_prompt) && waiting_at(t, 7, 47); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); }));
    t.type("c");
    ASSERT_TRUE(ready(t, "Press the space bar to restart the timer")) << t.picture();
    EXPECT_EQ(t.row(10), "");
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return shows(t, 7, 10, stop_prompt) && waiting_at(t, 7, 47); }));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); }));
    t.type("S");
    ASSERT_TRUE(ready(t));
}

// Something else draws over the results; the key shows what the program
// writes again.
TEST(Menu, ElapsedLineAgainAndMenuAgain) {
    struct Case {
        const char* what;
        const char* bytes;
        bool elapsed_again;
    } cases[] = {
        {"F1, CSI form", "\033[11~", true}, {"F1, SS3 form", "\033OP", true},  {";", ";", true},
        {"up, CSI form", "\033[A", false},  {"up, SS3 form", "\033OA", false}, {"x", "x", false},
        {"Ctrl-C", "\003", false},          {"Del", "\033[3~", false},         {"Ctrl-Z", "\032", false},
    };
    PtyTerminal t(zeltomar());
    ASSERT_TRUE(to_menu(t));
    std::string elapsed = t.row(15);
    for (const Case& c : cases) {
        t.scribble(15, 10, "###");
        t.scribble(17, 10, "###");
        t.type(c.bytes);
        ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); })) << c.what;
        if (c.elapsed_again)
            EXPECT_EQ(t.row(15), elapsed) << c.what;
        else
            EXPECT_EQ(t.text(15, 10, 3), "###") << c.what;
    }
    t.type("e");
    expect_normal_end(t);
}

TEST(Menu, QuietOptionShowsTheSameScreen) {
    PtyTerminal t(zeltomar("q"));
    ASSERT_TRUE(to_menu(t));
    EXPECT_EQ(t.row(19), std::string(9, ' ') + menu_lines[2]);
    t.type("\033");
    expect_normal_end(t);
}

// Keys that come while the screen is written are drained: the burst
// below starts the timing, and its "stop" and "leave" never count.
TEST(KeyWait, TypedAheadKeysAreDrained) {
    PtyTerminal t(zeltomar());
    ASSERT_TRUE(ready(t));
    t.type("  e");
    ASSERT_TRUE(t.wait_for([&] { return shows(t, 7, 10, stop_prompt) && waiting_at(t, 7, 47); }));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); }));
    t.scribble(17, 10, "###");
    t.type("x");
    ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); })) << "still running, at the menu";
    t.type("e");
    expect_normal_end(t);
}

TEST(Ending, InterruptDoesNothing) {
    PtyTerminal t(zeltomar());
    ASSERT_TRUE(ready(t));
    kill(t.pid(), SIGINT);
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return shows(t, 7, 10, stop_prompt) && waiting_at(t, 7, 47); }));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); }));
    t.type("e");
    expect_normal_end(t);
    EXPECT_TRUE(blank(t)) << t.picture();
}

TEST(Ending, FailureReportGivesTheTerminalBack) {
    Launch narrow = zeltomar();
    narrow.columns = 60;
    PtyTerminal t(narrow);
    auto report = [&] {
        for (int row = 1; row <= 25; ++row)
            if (t.row(row).rfind("Illegal function call in module ZELTOMAR at address ", 0) == 0) return true;
        return false;
    };
    ASSERT_TRUE(t.wait_for([&] {
        return report() && t.row(t.cursor_row()) == "Hit any key to return to system";
    })) << t.picture();
    EXPECT_EQ(t.picture().find("Press"), std::string::npos) << "no prompt before the failure";
    // Keys typed before the report's pause ends are flushed: keep typing.
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        t.type("x");
        ended = t.wait_for_exit(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(WEXITSTATUS(t.wait_status()), 255);
    expect_given_back(t);
}

TEST(Ending, TerminalGoingAwayEndsTheRun) {
    PtyTerminal t(zeltomar());
    ASSERT_TRUE(ready(t));
    t.hang_up();
    EXPECT_TRUE(t.wait_for_exit());
}

std::string temporary_file(const std::string& content) {
    char name[] = "/tmp/zeltomar-e2e-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return name;
}

// Every wait takes 33 bytes: 32 drained, one the key. So the 99th byte is
// the menu's key, and with one byte fewer the input ends there, leaving the
// screen as it stands.
TEST(RedirectedInput, ThirtyThreeBytesAWait) {
    for (bool last_byte : {true, false}) {
        Launch l = zeltomar();
        l.stdin_file = temporary_file(std::string(98, ' ') + (last_byte ? "e" : ""));
        PtyTerminal t(l);
        expect_normal_end(t);
        if (last_byte) {
            EXPECT_TRUE(blank(t));
        } else {
            EXPECT_TRUE(menu_rows(t)) << t.picture();
            EXPECT_EQ(t.cursor_row() * 100 + t.cursor_column(), 2001) << "the shell's on a fresh line";
        }
        std::remove(l.stdin_file.c_str());
    }
}

// A closed standard input has nothing to read, as an empty file; a closed
// standard output takes nothing, the console's texts still reach the
// screen. Neither is the terminal the program opens itself.
TEST(ClosedStandardFiles, InputEndsAtOnceOutputTakesNothing) {
    Launch no_input = zeltomar();
    no_input.closed = {STDIN_FILENO};
    PtyTerminal in(no_input);
    expect_normal_end(in);
    EXPECT_TRUE(shows(in, 5, 10, start_prompt)) << in.picture();

    Launch no_output = zeltomar();
    no_output.closed = {STDOUT_FILENO};
    PtyTerminal t(no_output);
    ASSERT_TRUE(ready(t)) << t.picture();
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return waiting_at(t, 7, 47); }));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return menu_rows(t) && waiting_at(t, 19, 10); })) << t.picture();
    EXPECT_EQ(t.row(1), "");
    EXPECT_EQ(t.row(7), std::string(9, ' ') + stop_prompt);
    EXPECT_EQ(t.row(10), "");
    t.type("e");
    expect_normal_end(t);
}

TEST(RedirectedOutput, FileHoldsTheDirectTexts) {
    Launch l = zeltomar();
    l.stdout_file = temporary_file("");
    PtyTerminal t(l);
    ASSERT_TRUE(ready(t));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return shows(t, 7, 10, stop_prompt) && waiting_at(t, 7, 47); }));
    t.type(" ");
    // The direct copy of the menu went to the file; its placements still
    // moved the cursor.
    ASSERT_TRUE(t.wait_for([&] { return menu_rows(t) && waiting_at(t, 19, 10); })) << t.picture();
    // Only the console device's texts reach the screen.
    EXPECT_EQ(t.row(1), "");
    EXPECT_EQ(t.row(10), "");
    EXPECT_EQ(t.row(12), "");
    EXPECT_TRUE(std::regex_match(t.row(15), std::regex(" {10}[0-9] seconds?"))) << t.row(15);
    t.type("e");
    expect_normal_end(t);

    std::ifstream in(l.stdout_file, std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    std::string stamp = "[ 0-2][0-9]:[0-5][0-9]:[0-5][0-9]";
    std::regex expected("Zeltomar\r\nBy Quorvandell\r\nStart Time  " + stamp + "\r\nFinish Time " + stamp +
                        "\r\n" + menu_lines[0] + "\r\n" + menu_lines[1] + "\r\n" + menu_lines[2]);
    EXPECT_TRUE(std::regex_match(file.str(), expected)) << file.str();
    std::remove(l.stdout_file.c_str());
}

}  // namespace
