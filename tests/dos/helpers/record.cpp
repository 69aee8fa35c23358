// RECORD.COM: a command interpreter that only keeps what it is asked to
// do. Set as COMSPEC, it appends each command tail it is started with
// ("/C " and the command line) to D:\OUT\COMMANDS.TXT, one per line.
#include "common/frame.h"
#include "tests/dos/helpers/dos_file.h"

namespace {

void record_main() {
    common::Bytes tail = common::platform().raw_command_tail();
    std::uint32_t log = dos_test::open_for_append("D:\\OUT\\COMMANDS.TXT");
    if (log == 0) common::fail(common::Failure::path_file_access_error);
    dos_test::write(log, tail.data, tail.size);
    dos_test::write(log, "\r\n", 2);
    dos_test::close(log);
}

}  // namespace

namespace common {
const Program this_program = {"RECORD  ", record_main};
}
