// zeltomar brought to its states on a pseudo-terminal, for the tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "tests/support/pty_terminal.h"

namespace zeltomar_e2e {

using e2e::Launch;
using e2e::PtyTerminal;

inline const std::string menu_lines[] = {
    "Press e or esc to exit",
    "Press c to continue timing",
    "Press s to start a new timing sequence",
};
inline const std::string start_prompt = "Press the space bar to start the timer";
inline const std::string stop_prompt = "press the space bar to stop the timer";

inline Launch zeltomar(const std::string& argument = "") {
    Launch l;
    l.argv = {ZELTOMAR_PROGRAM};
    if (!argument.empty()) l.argv.push_back(argument);
    return l;
}

inline bool shows(const PtyTerminal& t, int row, int column, const std::string& s) {
    return t.text(row, column, static_cast<int>(s.size())) == s;
}

// Where the cursor rests while the program waits for a key. Keys typed
// before the wait has begun are drained, as they should be; so a test
// types only once the program sleeps.
inline bool waiting_at(const PtyTerminal& t, int row, int column) {
    return t.cursor_row() == row && t.cursor_column() == column && t.asleep();
}

inline bool ready(PtyTerminal& t, const std::string& prompt = start_prompt) {
    return t.wait_for(
        [&] { return shows(t, 5, 10, prompt) && waiting_at(t, 5, 10 + static_cast<int>(prompt.size())); });
}

inline bool menu_rows(const PtyTerminal& t) {
    for (int i = 0; i < 3; ++i)
        if (!shows(t, 17 + i, 10, menu_lines[i])) return false;
    return true;
}

inline bool menu_shown(const PtyTerminal& t) { return menu_rows(t) && waiting_at(t, 19, 48); }

// A fresh run brought through one timing to its menu.
inline bool to_menu(PtyTerminal& t) {
    if (!ready(t)) return false;
    t.type(" ");
    if (!t.wait_for([&] { return shows(t, 7, 10, stop_prompt) && waiting_at(t, 7, 47); })) return false;
    t.type(" ");
    return t.wait_for([&] { return menu_shown(t); });
}

inline bool blank(const PtyTerminal& t) {
    for (int row = 1; row <= 25; ++row)
        if (!t.row(row).empty()) return false;
    return true;
}

// The terminal's own modes the program sets while it runs, and what puts
// each back: keypad-transmit mode, and xterm's Meta sending ESC.
struct TerminalMode {
    const char* what;
    std::string set, given_back;
};
inline const TerminalMode keypad_transmit{"keypad-transmit mode", "\033[?1h\033=", "\033[?1l\033>"};
inline const TerminalMode meta_sends_escape{"Meta sending ESC", "\033[?1036s\033[?1036h", "\033[?1036r"};

// Each mode set was given back after it was last set.
inline void expect_modes_given_back(const PtyTerminal& t) {
    for (const TerminalMode* m : {&keypad_transmit, &meta_sends_escape}) {
        std::size_t set = t.output().rfind(m->set);
        if (set == std::string::npos) continue;
        std::size_t back = t.output().rfind(m->given_back);
        EXPECT_TRUE(back != std::string::npos && back > set) << m->what << " not given back";
    }
    // terminfo's cnorm would stop a blinking cursor blinking: only the
    // visibility is given back, the look stays the user's.
    EXPECT_EQ(t.output().find("\033[?12l"), std::string::npos) << "the cursor's blinking changed";
}

inline void expect_given_back(const PtyTerminal& t) {
    EXPECT_TRUE(e2e::same_modes(t.modes(), t.original_modes()));
    EXPECT_TRUE(t.cursor_visible());
    expect_modes_given_back(t);
}

inline void expect_normal_end(PtyTerminal& t) {
    ASSERT_TRUE(t.wait_for_exit());
    EXPECT_TRUE(WIFEXITED(t.wait_status()));
    EXPECT_EQ(WEXITSTATUS(t.wait_status()), 0);
    expect_given_back(t);
}

}  // namespace zeltomar_e2e
