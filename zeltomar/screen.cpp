#include "zeltomar/screen.h"

#include "common/number_text.h"
#include "common/platform.h"
#include "zeltomar/console_channel.h"

namespace zeltomar {

namespace {

constexpr int left_margin = 10;

const char* const menu_lines[] = {
    "Press e or esc to exit",
    "Press c to continue timing",
    "Press s to start a new timing sequence",
};
constexpr int first_menu_row = 17;

}  // namespace

void Screen::place(int row, int column, common::Site site) {
    common::Platform& p = common::platform();
    if (row < 1 || row > p.screen_rows() || column < 1 || column > p.screen_columns())
        common::fail(common::Failure::illegal_function_call, site);
    p.place_cursor(row, column);
    direct_.place(row, column);
}

void Screen::clear() {
    common::platform().clear_screen();
    direct_.place(1, 1);
}

void Screen::header() {
    place(1, 1);
    direct_.write("Zeltomar", true);
    place(1, 67);
    direct_.write("By Quorvandell", true);
}

void Screen::ready_prompt(float total) {
    place(5, left_margin);
    common::platform().show_cursor();
    // The total is never negative: a timing across midnight has a day added.
    if (total == 0)
        write_console("Press the space bar to start the timer", false);
    else
        write_console("Press the space bar to restart the timer", false);
}

void Screen::stop_prompt() {
    place(7, left_margin);
    // "press" in small letters is meant: the prompt has always read so.
    write_console("press the space bar to stop the timer", false);
}

void Screen::stamp_rows(const common::Text& start_stamp, const common::Text& finish_stamp) {
    place(10, left_margin);
    // Two blanks after "Start Time" are meant: both labels are 12 wide, so
    // the stamps line up.
    direct_.write(common::Text::join("Start Time  ", start_stamp), true);
    place(12, left_margin);
    direct_.write(common::Text::join("Finish Time ", finish_stamp), true);
}

void Screen::elapsed_line(const Breakdown& counts) {
    place(15, left_margin);
    if (counts.hours >= 1) {
        unit(counts.hours, "hour");
        write_console(" ", false);
    }
    if (counts.minutes >= 1) {
        unit(counts.minutes, "minute");
        write_console(" ", false);
    }
    unit(counts.seconds, "second");
}

void Screen::unit(float count, const char* word) {
    write_console(common::printed_number(count), false);
    write_console(word, false);
    if (count != 1) write_console("s", false);
}

// Both copies put the same characters into the same cells; the direct one
// leaves the cursor just after the last line.
void Screen::menu() {
    if (!quiet_) {
        for (int i = 0; i < 3; ++i) {
            place(first_menu_row + i, left_margin);
            write_console(menu_lines[i], true);
        }
    }
    for (int i = 0; i < 3; ++i) {
        place(first_menu_row + i, left_margin);
        direct_.write(menu_lines[i], i < 2);
    }
}

}  // namespace zeltomar
