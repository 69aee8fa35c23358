// RUNTAIL.COM: starts a program with the command tail held in a file,
// byte for byte (no interpreter between can change it), and appends its
// exit status to a file.
//   RUNTAIL tailfile statusfile program
#include "common/frame.h"
#include "tests/dos/helpers/child.h"

namespace {

dos::CommandTail tail_from(const char* file) {
    dos::Registers r = dos::dos_service({.ax = 0x3D00, .dx = dos::offset_of(file)});
    if (r.carry) common::fail(common::Failure::file_not_found);
    std::uint32_t handle = r.ax & 0xFFFFu;
    char bytes[127];
    r = dos::dos_service({.ax = 0x3F00, .bx = handle, .cx = sizeof bytes, .dx = dos::offset_of(bytes)});
    dos_test::close(handle);
    if (r.carry) common::fail(common::Failure::device_io_error);
    return dos::command_tail("", bytes, r.ax & 0xFFFFu);
}

void run_tail_main() {
    common::Bytes own = common::platform().raw_command_tail();
    dos_test::Word tail_file = dos_test::word_at(own, 0);
    dos_test::Word status_file = dos_test::word_at(own, tail_file.end);
    dos_test::Word program = dos_test::word_at(own, status_file.end);
    dos::CommandTail tail = tail_from(tail_file.text);
    dos_test::record_outcome(status_file.text, dos::start_program(program.text, tail));
}

}  // namespace

namespace common {
const Program this_program = {"RUNTAIL ", run_tail_main, true};
}
