/*
 * Plays whole sessions of the timer program on the fake platform, with keys and clock times queued
 * before the run, and judges them by what the double recorded: text sent to the console device,
 * screen rows, the cursor at each key wait, and the log of clears and opens. A timing takes three
 * waits, for start, stop and the menu, so indexes into the recorded waits step by three from one
 * timing to the next. Many scripts hold no leaving key; running out of keys then ends the run with
 * status 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/zeltomar/session.h"

namespace {

using namespace zeltomar_test;
using fake::extended_key;
using fake::key;

// Prompts and menu rows take only nine of these spaces, which puts them in column 10. The elapsed
// line brings a space of its own before its first number, so its row is compared with all ten.
const char* const elapsed_row = "          ";  // the line starts in column 10

// One timing of 3725.5 s (1 hour, 2 minutes, 5 seconds, and a half).
void long_timing(fake::FakePlatform& p) { timing(p, at(10, 0, 0), at(11, 2, 5, 50)); }

int run(fake::FakePlatform& p) { return fake::run(p, common::this_program); }

// What the console device showed after the first menu was written.
std::string after_first_menu(const fake::FakePlatform& p) {
    // The search stops at the first menu, so later menus stay in the result, and the line end is
    // matched too, so that the result starts right at the next text.
    const std::string menu_end = "Press s to start a new timing sequence\r\n";
    return p.console_device_text.substr(p.console_device_text.find(menu_end) + menu_end.size());
}

TEST(Options, LettersCountAnywhereInEitherCase) {
    struct Case {
        const char* tail;
        bool fractions, quiet;
    } cases[] = {
        {"", false, false},     {"/D", true, false},   {"-d", true, false},
        {"odd", true, false},   {"hold", true, false}, {"Q", false, true},
        {"quiet", false, true}, {"dq", true, true},    {"x/y z", false, false},
    };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        at_console(p, c.tail);
        long_timing(p);
        press(p, "e");
        EXPECT_EQ(run(p), 0) << c.tail;
        std::string shown = p.console_device_text;
        // The half second in the timing is what tells the two apart: without the option the same
        // line ends in "5 seconds".
        bool fractions = shown.find(" 5.5 seconds") != std::string::npos;
        bool quiet = shown.find("Press e or esc to exit") == std::string::npos;
        EXPECT_EQ(fractions, c.fractions) << c.tail;
        EXPECT_EQ(quiet, c.quiet) << c.tail;
    }
}

TEST(Cycle, OneTimingFromReadyToMenu) {
    fake::FakePlatform p;
    at_console(p);
    long_timing(p);
    EXPECT_EQ(run(p), 0);  // the script runs out at the menu
    // 8 characters and 58 spaces put the credit in column 67, and its 14 characters then end
    // exactly in column 80.
    EXPECT_EQ(p.row_text(1), "Zeltomar" + std::string(58, ' ') + "By Quorvandell");
    EXPECT_EQ(p.row_text(5), std::string(elapsed_row, 9) + "Press the space bar to start the timer");
    EXPECT_EQ(p.row_text(7), std::string(elapsed_row, 9) + "press the space bar to stop the timer");
    EXPECT_EQ(p.row_text(10), std::string(elapsed_row, 9) + "Start Time  10:00:00");
    // The finish of 11:02:05.50 is shown rounded up to 06, while the elapsed line drops the half:
    // 3725 is 3600 + 2 * 60 + 5.
    EXPECT_EQ(p.row_text(12), std::string(elapsed_row, 9) + "Finish Time 11:02:06");
    EXPECT_EQ(p.row_text(15), std::string(elapsed_row) + "1 hour  2 minutes  5 seconds");
    EXPECT_EQ(p.row_text(17), std::string(elapsed_row, 9) + "Press e or esc to exit");
    EXPECT_EQ(p.row_text(18), std::string(elapsed_row, 9) + "Press c to continue timing");
    EXPECT_EQ(p.row_text(19), std::string(elapsed_row, 9) + "Press s to start a new timing sequence");
    for (int row : {2, 3, 4, 6, 8, 9, 11, 13, 14, 16, 20, 21, 22, 23, 24, 25})
        EXPECT_EQ(p.row_text(row), "") << row;
    // Each wait finds the cursor just past its prompt: column 10 plus 38 characters is 48, and the
    // stop prompt is one character shorter.
    EXPECT_EQ(p.cursor_at_waits, (Positions{{5, 48}, {7, 47}, {19, 48}}));
}

TEST(Cycle, CursorHiddenUntilTheFirstReadyPrompt) {
    fake::FakePlatform p;
    at_console(p);
    long_timing(p);
    // The c leads to a second ready prompt, which adds a clear to the log but no second "show
    // cursor". The keys run out there, so the last clear belongs to c, not to leaving.
    press(p, "c");
    run(p);
    // The double clears once when it is made.
    EXPECT_EQ(p.log,
              (std::vector<std::string>{"clear", "open con", "clear", "show cursor", "clear", "close con"}));
    EXPECT_EQ(p.row_text(1), "Zeltomar" + std::string(58, ' ') + "By Quorvandell");
}

struct MenuCase {
    const char* what;
    common::Key key;
    // Whether the key ends the program, which clears the screen and homes the cursor.
    bool leaves;
    std::string next;  // what the console device shows next
};

TEST(Menu, KeysInTheirOrder) {
    const std::string menu =
        "Press e or esc to exit\r\nPress c to continue timing\r\nPress s to start a new timing sequence\r\n";
    const std::string elapsed = " 1 hour  2 minutes  5 seconds";
    // The code of ';' is 59, the same as F1's scan code, and both show the elapsed line again. The
    // letters get no such sharing with extended keys.
    const MenuCase cases[] = {
        {"e", key('e'), true, ""},
        {"E", key('E'), true, ""},
        {"Escape", key(27), true, ""},
        {";", key(';'), false, elapsed + menu},
        {"F1", extended_key(59), false, elapsed + menu},
        {"c", key('c'), false, "Press the space bar to restart the timer"},
        {"C", key('C'), false, "Press the space bar to restart the timer"},
        {"s", key('s'), false, "Press the space bar to start the timer"},
        {"S", key('S'), false, "Press the space bar to start the timer"},
        {"x", key('x'), false, menu},
        {"up arrow", extended_key(72), false, menu},
        {"F2", extended_key(60), false, menu},
        // An extended key whose scan code is a letter's code is no letter.
        {"Alt-E's scan code as 'e'", extended_key('e'), false, menu},
        {"Ctrl-Break", extended_key(0), false, menu},
    };
    for (const MenuCase& c : cases) {
        fake::FakePlatform p;
        at_console(p);
        long_timing(p);
        press(p, c.key);
        // The status is 0 whether the key left or the script ran out, so only the blank screen
        // checked below tells the two apart.
        EXPECT_EQ(run(p), 0) << c.what;
        EXPECT_EQ(after_first_menu(p), c.next) << c.what;
        bool blank = true;
        for (int row = 1; row <= 25; ++row) blank = blank && p.row_text(row).empty();
        EXPECT_EQ(blank, c.leaves) << c.what;
        if (c.leaves) {
            EXPECT_EQ(cursor(p), (Position{1, 1}));
        }
    }
}

// An unknown key leaves the hours and minutes alone: F1 after it shows the
// whole total again, not the seconds alone.
TEST(Menu, UnknownKeyKeepsTheWholeElapsedLine) {
    fake::FakePlatform p;
    at_console(p);
    long_timing(p);
    press(p, key('x'));
    press(p, extended_key(59));
    press(p, key(';'));
    run(p);
    const std::string menu =
        "Press e or esc to exit\r\nPress c to continue timing\r\nPress s to start a new timing sequence\r\n";
    const std::string line = " 1 hour  2 minutes  5 seconds";
    // One menu for x, then the elapsed line and a menu for each of F1 and ';'.
    EXPECT_EQ(after_first_menu(p), menu + line + menu + line + menu);
    EXPECT_EQ(p.row_text(15), std::string(elapsed_row) + "1 hour  2 minutes  5 seconds");
    EXPECT_EQ(p.cursor_at_waits.back(), (Position{19, 48}));
}

TEST(Menu, ContinueAddsToTheTotalAndNewSequenceStartsAgain) {
    fake::FakePlatform p;
    at_console(p);
    timing(p, at(12, 0, 0, 0), at(12, 0, 40, 70));
    press(p, "c");
    timing(p, at(12, 1, 0, 0), at(12, 1, 40, 20));
    press(p, "c");
    timing(p, at(12, 2, 0, 0), at(12, 2, 40, 90));
    press(p, "s");
    timing(p, at(12, 3, 0, 0), at(12, 3, 5, 0));
    run(p);
    const std::string& shown = p.console_device_text;
    // Each search starts where the one before it matched, so the four texts must come in this
    // order. A miss gives npos, from which later searches find nothing either, so checking the
    // last is enough.
    std::size_t first = shown.find(" 40 seconds");
    std::size_t second = shown.find(" 1 minute  20 seconds", first);
    // Each timing adds whole seconds only: 40.7, 40.2 and 40.9 count as 40 each, giving totals of
    // 40, 80 and 120. The total of exactly 120 is expected as 1 minute and 60 seconds.
    std::size_t third = shown.find(" 1 minute  60 seconds", second);
    std::size_t fourth = shown.find(" 5 seconds", third);
    EXPECT_NE(fourth, std::string::npos) << shown;
    EXPECT_EQ(p.cursor_at_waits[3], (Position{5, 50})) << "restart prompt";
    EXPECT_EQ(p.cursor_at_waits[9], (Position{5, 48})) << "start prompt after s";
}

// A first timing of 0 seconds leaves the total at 0: "c" asks to start,
// not to restart.
TEST(Menu, ContinueAfterNothingTimedShowsTheStartPrompt) {
    fake::FakePlatform p;
    at_console(p);
    // 0.8 s counts as 0 whole seconds; rounding would make it 1 and bring the restart prompt,
    // whose cursor stands at column 50.
    timing(p, at(8, 0, 0, 10), at(8, 0, 0, 90));
    press(p, "c");
    run(p);
    EXPECT_NE(p.console_device_text.find(" 0 seconds"), std::string::npos);
    EXPECT_EQ(p.cursor_at_waits[3], (Position{5, 48}));
}

TEST(KeyWait, ThirtyTwoKeysTypedAheadNeverCount) {
    fake::FakePlatform p;
    at_console(p);
    long_timing(p);
    for (int i = 0; i < 32; ++i) p.keys.push_back(key('e'));
    p.keys.push_back(key('x'));  // the one that counts: the menu again
    run(p);
    // Start, stop, menu, and the menu again after x. Had one of the e keys counted, the run would
    // have left at the third wait.
    EXPECT_EQ(p.cursor_at_waits.size(), 4u);
    EXPECT_EQ(after_first_menu(p).substr(0, 22), "Press e or esc to exit");
}

// Redirected input: 33 bytes a wait, and its end ends the run at once,
// the screen left as it is.
TEST(KeyWait, RedirectedInputUsesThirtyThreeBytesAWait) {
    // Three waits of 33 bytes make 99, so the last e is the one the menu acts on; with fewer, the
    // third wait meets the end of input. The space bar prompts go on with an e as well.
    for (std::size_t bytes : {99u, 98u}) {
        fake::FakePlatform p;
        p.console_output = true;
        p.keys_from_file = true;
        for (std::size_t i = 0; i + 1 < bytes; ++i) p.keys.push_back(key('e'));
        if (bytes == 99) p.keys.push_back(key('e'));
        EXPECT_EQ(run(p), 0);
        // The log ends with "close con", so a clear made on leaving is the entry just before it.
        bool left_by_e = p.log[p.log.size() - 2] == "clear";
        EXPECT_EQ(left_by_e, bytes == 99) << bytes;
        if (bytes == 98) {
            EXPECT_EQ(p.row_text(19), std::string(elapsed_row, 9) + "Press s to start a new timing sequence");
        }
    }
}

}  // namespace
