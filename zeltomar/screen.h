// The stopwatch's screen steps: where each text stands and which path
// carries it. The prompts, the elapsed line and the first copy of the menu
// go through the console device; the header, the stamps and the second copy
// of the menu are written directly.
#pragma once

#include "common/site.h"
#include "common/text.h"
#include "zeltomar/direct_writer.h"
#include "zeltomar/timing.h"

namespace zeltomar {

class Screen {
public:
    // quiet: the q option, which leaves out the console device's menu.
    Screen(bool direct_to_screen, bool quiet) : direct_(direct_to_screen), quiet_(quiet) {}

    void clear();
    void header();
    void ready_prompt(float total);
    void stop_prompt();
    void stamp_rows(const common::Text& start_stamp, const common::Text& finish_stamp);
    void elapsed_line(const Breakdown& counts);
    void menu();

private:
    // A place off the screen is "Illegal function call", reported at the step.
    void place(int row, int column, common::Site site = common::Site::here());
    void unit(float count, const char* word);

    DirectWriter direct_;
    bool quiet_;
};

}  // namespace zeltomar
