// wox: type the beginning of a directory's name, land in it.
#include "common/command.h"
#include "common/frame.h"
#include "wox/lookup.h"
#include "wox/rebuild.h"

namespace {

void wox_main() {
    common::Text tail = common::command_tail();  // in capitals already
    if (tail.length() == 0)
        common::normal_end(wox::rebuild_index() ? common::status_done : common::status_not_done);
    wox::look_up(tail);
}

}  // namespace

namespace common {
const Program this_program = {"WOX     ", wox_main, true};
}
