// zeltomar on the terminals and under the job control a user has: stops,
// every signal that ends a process, blocked output, small and dumb
// terminals, resizing, the keys of a PC.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/zeltomar/session.h"

namespace {

using namespace zeltomar_e2e;
using namespace std::chrono_literals;

std::vector<std::string> screen_rows(const PtyTerminal& t) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(t.row(row));
    return rows;
}

bool raw(const termios& modes) {
    return !(modes.c_lflag & (ICANON | ECHO | ISIG)) && !(modes.c_oflag & OPOST);
}

// As a terminal does that clears or reflows: the program's cells are gone.
void wipe(PtyTerminal& t) { t.scribble(1, 1, "\033[2J"); }

// Stopped, the terminal is the shell's as it was; continued, it is raw
// again and shows the same cells, the cursor where it was.
TEST(JobControl, StopGivesTheTerminalBackAndContinueRepaints) {
    for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        PtyTerminal t(zeltomar());
        ASSERT_TRUE(to_menu(t)) << stop;
        std::vector<std::string> before = screen_rows(t);
        kill(t.pid(), stop);
        ASSERT_TRUE(t.wait_for([&] { return t.stopped(); })) << stop;
        EXPECT_TRUE(e2e::same_modes(t.modes(), t.original_modes())) << stop;
        EXPECT_TRUE(t.cursor_visible()) << stop;
        EXPECT_EQ(t.cursor_row() * 100 + t.cursor_column(), 2001) << "a fresh line below the menu, " << stop;
        expect_modes_given_back(t);
        std::size_t stopped_at = t.output().size();
        wipe(t);
        kill(t.pid(), SIGCONT);
        ASSERT_TRUE(t.wait_for([&] { return !t.stopped() && menu_shown(t); })) << stop << "\n" << t.picture();
        EXPECT_EQ(screen_rows(t), before) << stop;
        EXPECT_TRUE(raw(t.modes())) << stop;
        for (const TerminalMode* m : {&keypad_transmit, &meta_sends_escape})
            EXPECT_NE(t.output().find(m->set, stopped_at), std::string::npos)
                << m->what << " taken again, " << stop;
        // A key that brings the menu back, read raw. The next key is typed
        // only once the menu stands again: typed sooner, it is drained.
        t.scribble(17, 10, "###");
        t.type("x");
        ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); })) << stop;
        t.type("e");
        expect_normal_end(t);
    }
}

// Started with "&", it stops at its first touch of the terminal without
// having drawn anything or moved the shell's cursor; in front, it runs.
TEST(JobControl, StartedInTheBackgroundLeavesTheShellsScreenUntilInFront) {
    Launch l = zeltomar();
    l.background = true;
    PtyTerminal t(l);
    ASSERT_TRUE(t.wait_for([&] { return t.stopped(); }));
    EXPECT_TRUE(blank(t)) << t.picture();
    EXPECT_EQ(t.cursor_row() * 100 + t.cursor_column(), 101) << "the shell's cursor where it was";
    EXPECT_TRUE(e2e::same_modes(t.modes(), t.original_modes()));
    t.bring_to_front();
    ASSERT_TRUE(ready(t)) << t.picture();
    t.type("e");  // at the ready prompt only starts the timing
    ASSERT_TRUE(t.wait_for([&] { return waiting_at(t, 7, 47); }));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); }));
    t.type("e");
    expect_normal_end(t);
}

// Every signal whose default ends a process, sent at the menu: the process
// ends by it, the modes and the cursor's look as found, the cursor on a
// fresh line below the layout for the shell's prompt.
TEST(Ending, EveryEndSignalGivesTheTerminalBack) {
    std::vector<int> signals = {SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                                SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
                                SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGRTMIN,  SIGRTMAX};
    for (int signal : signals) {
        PtyTerminal t(zeltomar());
        ASSERT_TRUE(to_menu(t)) << signal;
        kill(t.pid(), signal);
        ASSERT_TRUE(t.wait_for_exit()) << signal;
        EXPECT_TRUE(WIFSIGNALED(t.wait_status()) && WTERMSIG(t.wait_status()) == signal) << signal;
        expect_given_back(t);
        EXPECT_EQ(t.cursor_row() * 100 + t.cursor_column(), 2001) << signal;
        EXPECT_TRUE(menu_rows(t)) << "the results stay, " << signal;
    }
}

TEST(Ending, EndSignalDuringABlockedWrite) {
    Launch l = zeltomar();
    l.stdout_blocked = true;
    PtyTerminal t(l);
    // The header's first byte finds the pipe full.
    ASSERT_TRUE(t.wait_for([&] { return t.asleep(); }));
    std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(t.wait_for_exit(100ms)) << "blocked, not ended";
    kill(t.pid(), SIGTERM);
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_TRUE(WIFSIGNALED(t.wait_status()) && WTERMSIG(t.wait_status()) == SIGTERM);
    expect_given_back(t);
    // Not even the clear reached the terminal: the shell's cursor stays.
    EXPECT_EQ(t.cursor_row() * 100 + t.cursor_column(), 101) << t.picture();
}

bool failure_report_shown(const PtyTerminal& t, const std::string& message) {
    return t.picture().find(message + " in module ZELTOMAR at address ") != std::string::npos &&
           t.row(t.cursor_row()) == "Hit any key to return to system";
}

// Keys typed before the report's pause ends are flushed: keep typing.
void answer_the_report(PtyTerminal& t) {
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        t.type("x");
        ended = t.wait_for_exit(100ms);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(WEXITSTATUS(t.wait_status()), 255);
    expect_given_back(t);
}

// The menu's last line ends with a line end, which needs row 20: on fewer
// rows it would scroll the layout, so the placement fails instead.
TEST(SmallScreens, TooFewRowsFailAtThePlacementEnoughRun) {
    struct Case {
        int rows, columns;
        bool runs;
    } cases[] = {{19, 80, false}, {20, 80, true}, {24, 67, true}};
    for (const Case& c : cases) {
        Launch l = zeltomar();
        l.rows = c.rows;
        l.columns = c.columns;
        PtyTerminal t(l);
        ASSERT_TRUE(ready(t)) << c.rows << "x" << c.columns;
        t.type(" ");
        ASSERT_TRUE(t.wait_for([&] { return waiting_at(t, 7, 47); }));
        t.type(" ");
        if (c.runs) {
            ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); }))
                << c.rows << "x" << c.columns << t.picture();
            t.type("e");
            expect_normal_end(t);
            continue;
        }
        ASSERT_TRUE(t.wait_for([&] { return failure_report_shown(t, "Illegal function call"); }))
            << t.picture();
        // The layout's rows whole, though the report's own lines move them up.
        std::vector<std::string> rows = screen_rows(t);
        for (const std::string& line : {menu_lines[0], menu_lines[1]})
            EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string(9, ' ') + line), 1) << t.picture();
        answer_the_report(t);
    }
}

// Under 61 columns the report's line is longer than a row: it goes on at
// the start of the next one, as the terminal wraps it, not piled into the
// last cell.
TEST(SmallScreens, TheFailureReportWrapsAsTheTerminalDoes) {
    const std::regex report("Illegal function call in module ZELTOMAR at address [0-9A-F]{4}:[0-9A-F]{4}");
    for (int columns : {60, 40}) {
        Launch l = zeltomar();
        l.columns = columns;
        PtyTerminal t(l);
        ASSERT_TRUE(t.wait_for([&] { return t.row(t.cursor_row()) == "Hit any key to return to system"; }))
            << columns << "\n"
            << t.picture();
        int prompt = t.cursor_row();
        // The report, a line end, a blank line, the prompt.
        std::string first = t.row(prompt - 3), rest = t.row(prompt - 2);
        EXPECT_EQ(static_cast<int>(first.size()), columns) << t.picture();
        EXPECT_TRUE(std::regex_match(first + rest, report)) << columns << "\n" << t.picture();
        EXPECT_EQ(t.row(prompt - 1), "") << t.picture();
        answer_the_report(t);
    }
}

TEST(DumbTerminal, FailsAtStartWithTheTerminalUntouched) {
    Launch l = zeltomar();
    l.env = {"TERM=dumb"};
    PtyTerminal t(l);
    ASSERT_TRUE(t.wait_for([&] { return failure_report_shown(t, "Device unavailable"); })) << t.picture();
    EXPECT_TRUE(t.visibility_changes().empty()) << "the cursor never hidden";
    EXPECT_TRUE(t.modes().c_oflag & OPOST) << "never raw, only without echo for the key";
    answer_the_report(t);
}

TEST(Resize, RepaintedFromTheProgramsOwnPicture) {
    PtyTerminal t(zeltomar());
    ASSERT_TRUE(to_menu(t));
    std::vector<std::string> before = screen_rows(t);
    wipe(t);
    t.resize(30, 100);
    ASSERT_TRUE(t.wait_for([&] { return menu_shown(t) && screen_rows(t) == before; })) << t.picture();
    t.type("e");
    expect_normal_end(t);
}

// The PC keys the terminals send as sequences, at the menu: only a scan
// code of 27 leaves and only 59 writes the elapsed line again; every other
// key, whole, brings the menu back. Each read as its terminal sends it.
TEST(Keys, PcKeysAtTheMenu) {
    enum Outcome { menu, elapsed_line, leaves };
    struct Case {
        const char* term;
        const char* what;
        std::vector<std::string> pieces;  // typed 20 ms apart
        Outcome outcome;
    } cases[] = {
        {"xterm", "Alt-C (0,46)", {"\033c"}, menu},
        {"xterm", "Shift-Tab (0,15)", {"\033[Z"}, menu},
        {"xterm", "Shift-F1 (0,84)", {"\033[1;2P"}, menu},
        {"xterm", "keypad 5 (0,76)", {"\033[E"}, menu},
        {"xterm", "Ctrl-Up split across reads", {"\033", "[1;", "5A"}, menu},
        {"xterm", "Alt-] (0,27)", {"\033]"}, leaves},
        {"xterm", "F1 (0,59)", {"\033OP"}, elapsed_line},
        // st: Delete outside keypad mode, and in it, as its entry says
        {"st-256color", "Delete outside keypad mode (0,83)", {"\033[P"}, menu},
        {"st-256color", "Delete (0,83)", {"\033[3~"}, menu},
        {"st-256color", "F1 (0,59)", {"\033OP"}, elapsed_line},
        {"alacritty", "Delete (0,83)", {"\033[3~"}, menu},
        {"tmux-256color", "Alt-] (0,27)", {"\033]"}, leaves},
    };
    for (const Case& c : cases) {
        std::string what = std::string(c.term) + ": " + c.what;
        Launch l = zeltomar();
        l.env = {std::string("TERM=") + c.term};
        PtyTerminal t(l);
        ASSERT_TRUE(to_menu(t)) << what;
        t.scribble(15, 10, "###");
        t.scribble(17, 10, "###");
        for (const std::string& piece : c.pieces) {
            t.type(piece);
            std::this_thread::sleep_for(20ms);
        }
        if (c.outcome == leaves) {
            expect_normal_end(t);
            EXPECT_TRUE(blank(t)) << what;
            continue;
        }
        ASSERT_TRUE(t.wait_for([&] { return menu_shown(t); })) << what;
        if (c.outcome == elapsed_line)
            EXPECT_TRUE(t.wait_for([&] { return shows(t, 15, 10, " 0 seconds"); })) << what << "\n"
                                                                                    << t.picture();
        else
            EXPECT_EQ(t.text(15, 10, 3), "###") << what << ": no elapsed line";
        EXPECT_FALSE(t.exited()) << what;
        t.type("e");
        expect_normal_end(t);
    }
}

// Keypad-transmit mode (so the keys are the ones the entry names) and, where
// the terminal has xterm's meta modes, Meta sending ESC (so Alt-] arrives as
// ESC ], not as a letter with the eighth bit): set before the first screen,
// given back at the end, the cursor's look left alone.
TEST(TerminalModes, SetWhileRunningGivenBackAtTheEnd) {
    struct Case {
        const char* term;
        bool meta_modes;
    } cases[] = {{"xterm", true}, {"xterm-256color", true}, {"alacritty", true}, {"st-256color", false}};
    for (const Case& c : cases) {
        Launch l = zeltomar();
        l.env = {std::string("TERM=") + c.term};
        PtyTerminal t(l);
        ASSERT_TRUE(to_menu(t)) << c.term;
        std::size_t first_screen = t.output().find("Zeltomar");
        std::size_t keypad = t.output().find(keypad_transmit.set);
        EXPECT_LT(keypad, first_screen) << c.term;
        std::size_t meta = t.output().find(meta_sends_escape.set);
        if (c.meta_modes)
            EXPECT_LT(meta, first_screen) << c.term;
        else
            EXPECT_EQ(meta, std::string::npos) << c.term;
        t.type("e");
        expect_normal_end(t);
        EXPECT_NE(t.output().rfind(keypad_transmit.given_back), std::string::npos) << c.term;
        EXPECT_EQ(t.output().rfind("\033[?25h") != std::string::npos, true) << c.term;
    }
}

// Standard output on another terminal is a device like a file: the direct
// texts go there as plain lines; the console's texts stay on the screen.
TEST(OtherTerminal, DirectTextsGoToStandardOutput) {
    Launch l = zeltomar();
    l.stdout_terminal = true;
    PtyTerminal t(l);
    ASSERT_TRUE(ready(t));
    EXPECT_EQ(t.row(1), "");
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return waiting_at(t, 7, 47); }));
    t.type(" ");
    ASSERT_TRUE(t.wait_for([&] { return menu_rows(t) && waiting_at(t, 19, 10); })) << t.picture();
    t.type("e");
    expect_normal_end(t);
    std::string out;
    for (char c : t.other_terminal_output())
        if (c != '\r') out += c;
    EXPECT_TRUE(std::regex_search(out, std::regex("^Zeltomar\nBy Quorvandell\nStart Time  "))) << out;
}

}  // namespace
