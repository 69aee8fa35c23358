// RECORD.COM: a command interpreter that only keeps what it is asked to
// do. Set as COMSPEC, it appends each command tail it is started with
// ("/C " and the command line) to D:\OUT\COMMANDS.TXT, one per line, and
// " <NO CR>" after a tail that no CR ends in its 127 bytes: COMMAND.COM
// takes the last of them for the CR and loses that character.
#include "common/frame.h"
#include "dos/runtime/far_memory.h"
#include "dos/runtime/interrupt.h"
#include "tests/dos/helpers/dos_file.h"

namespace {

constexpr std::size_t tail_area = 127;

bool ends_with_cr(std::size_t size) {
    if (size >= tail_area) return false;
    return dos::peek8({dos::our_segment(), static_cast<std::uint16_t>(0x81 + size)}) == '\r';
}

void record_main() {
    common::Bytes tail = common::platform().raw_command_tail();
    std::uint32_t log = dos_test::open_for_append("D:\\OUT\\COMMANDS.TXT");
    if (log == 0) common::fail(common::Failure::path_file_access_error);
    dos_test::write(log, tail.data, tail.size);
    if (!ends_with_cr(tail.size)) dos_test::write(log, " <NO CR>", 8);
    dos_test::write(log, "\r\n", 2);
    dos_test::close(log);
}

}  // namespace

namespace common {
const Program this_program = {"RECORD  ", record_main};
}
