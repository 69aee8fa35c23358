// zeltomar: a stopwatch worked by key presses.
#include "common/command.h"
#include "common/frame.h"
#include "zeltomar/console_channel.h"
#include "zeltomar/key_wait.h"
#include "zeltomar/screen.h"
#include "zeltomar/timing.h"

namespace {

using common::Text;

// Where the cycle goes next.
enum class Step { new_sequence, ready, elapsed_line, menu, leave };

struct Options {
    bool fractions = false;  // d: keep fractions of a second
    bool quiet = false;      // q: no console-device copy of the menu
};

// The letters count wherever they stand in the command text, in either case.
Options read_options() {
    Text command = common::command_tail().lower();
    return {command.find("d", 1) > 0, command.find("q", 1) > 0};
}

// From the ready screen to the stamps: one timing added to the total.
void time_one(zeltomar::Screen& screen, bool fractions, float& total, zeltomar::Breakdown& counts) {
    screen.clear();
    screen.header();
    screen.ready_prompt(total);
    zeltomar::wait_for_key();
    zeltomar::Capture start = zeltomar::capture();
    screen.stop_prompt();
    zeltomar::wait_for_key();
    zeltomar::Capture finish = zeltomar::capture();
    screen.stamp_rows(start.stamp, finish.stamp);
    zeltomar::add_timing(start, finish, fractions, total, counts);
}

// The menu key, tested in this order. The last character decides the first
// two tests, so F1 (zero, then scan code 59) acts as ";"; the letters are
// whole-text comparisons, which a two-character extended key never matches.
Step dispatch(Text key, zeltomar::Breakdown& counts) {
    unsigned char code = static_cast<unsigned char>(key.at(key.length()));
    if (code == 27) return Step::leave;
    if (code == 59) return Step::elapsed_line;
    key = key.lower();
    if (key == Text("e")) return Step::leave;
    // The counts are cleared only where a new timing follows, so an unknown
    // key leaves them whole for a later F1.
    if (key == Text("c")) {
        counts = {};
        return Step::ready;
    }
    if (key == Text("s")) {
        counts = {};
        return Step::new_sequence;
    }
    return Step::menu;
}

void zeltomar_main() {
    Options options = read_options();
    zeltomar::open_console_channel();
    zeltomar::Screen screen(common::console_out(), options.quiet);
    float total = 0;
    zeltomar::Breakdown counts;
    Step step = Step::new_sequence;
    while (step != Step::leave) {
        switch (step) {
        case Step::new_sequence:
            total = 0;
            [[fallthrough]];
        case Step::ready:
            time_one(screen, options.fractions, total, counts);
            [[fallthrough]];
        case Step::elapsed_line:
            screen.elapsed_line(counts);
            [[fallthrough]];
        case Step::menu:
            screen.menu();
            step = dispatch(zeltomar::wait_for_key(), counts);
            break;
        case Step::leave:
            break;
        }
    }
    screen.clear();
}

}  // namespace

namespace common {
const Program this_program = {"ZELTOMAR", zeltomar_main};
}
