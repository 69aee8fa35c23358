// ERRTO.COM: starts a program with its standard error appended to a file
// (COMMAND.COM redirects only standard output), and appends its exit
// status to another.
//   ERRTO errorfile statusfile program [tail]
#include "common/frame.h"
#include "tests/dos/helpers/child.h"

namespace {

constexpr std::uint32_t standard_error = 2;

void stderr_to_main() {
    common::Bytes own = common::platform().raw_command_tail();
    dos_test::Word error_file = dos_test::word_at(own, 0);
    dos_test::Word status_file = dos_test::word_at(own, error_file.end);
    dos_test::Word program = dos_test::word_at(own, status_file.end);
    std::uint32_t errors = dos_test::open_for_append(error_file.text);
    if (errors == 0) common::fail(common::Failure::path_file_access_error);
    // Function 45h keeps the console's handle, 46h puts the file in its place.
    dos::Registers kept = dos::dos_service({.ax = 0x4500, .bx = standard_error});
    dos::dos_service({.ax = 0x4600, .bx = errors, .cx = standard_error});
    dos::CommandTail tail = dos::command_tail("", own.data + program.end, own.size - program.end);
    std::uint16_t error = dos::start_program(program.text, tail);
    dos::dos_service({.ax = 0x4600, .bx = kept.ax & 0xFFFFu, .cx = standard_error});
    dos_test::close(kept.ax & 0xFFFFu);
    dos_test::close(errors);
    dos_test::record_outcome(status_file.text, error);
}

}  // namespace

namespace common {
const Program this_program = {"ERRTO   ", stderr_to_main, true};
}
