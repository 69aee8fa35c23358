// CLOCK.COM: starts a program whose system time (function 2Ch) comes from
// a table, so that the stopwatch's stamps and elapsed lines can be checked
// to the digit. The table file holds four bytes a reading: hour, minute,
// second, hundredths; each call takes the next, and the last one repeats.
// The exit status is appended to the status file.
//   CLOCK tablefile statusfile program [tail]
#include "common/frame.h"
#include "dos/runtime/handlers.h"
#include "tests/dos/helpers/child.h"

extern "C" {
constexpr std::size_t most_readings = 64;
volatile std::uint8_t clock_table[most_readings * 4];
volatile std::uint16_t clock_next, clock_last;
// The system's handler, as a far jump takes it: offset, then segment.
volatile std::uint16_t clock_chain[2];
void clock_service();
}

// Called with the caller's DS: our variables are reached through CS.
asm(R"(
    .text
clock_service:
    cmpb $0x2C, %ah
    je 1f
    ljmpw *%cs:clock_chain
1:  pushl %ebx
    movzwl %cs:clock_next, %ebx
    movb %cs:clock_table(%ebx), %ch
    movb %cs:clock_table+1(%ebx), %cl
    movb %cs:clock_table+2(%ebx), %dh
    movb %cs:clock_table+3(%ebx), %dl
    cmpw %cs:clock_last, %bx
    jae 2f
    addw $4, %cs:clock_next
2:  popl %ebx
    iretw
)");

namespace {

void load_table(const char* file) {
    dos::Registers r = dos::dos_service({.ax = 0x3D00, .dx = dos::offset_of(file)});
    if (r.carry) common::fail(common::Failure::file_not_found);
    std::uint32_t handle = r.ax & 0xFFFFu;
    static std::uint8_t bytes[sizeof clock_table];
    r = dos::dos_service({.ax = 0x3F00, .bx = handle, .cx = sizeof bytes, .dx = dos::offset_of(bytes)});
    dos_test::close(handle);
    std::size_t readings = (r.ax & 0xFFFFu) / 4;
    if (r.carry || readings == 0) common::fail(common::Failure::input_past_end_of_file);
    for (std::size_t i = 0; i < readings * 4; ++i) clock_table[i] = bytes[i];
    clock_next = 0;
    clock_last = static_cast<std::uint16_t>((readings - 1) * 4);
}

void clock_main() {
    common::Bytes own = common::platform().raw_command_tail();
    dos_test::Word table = dos_test::word_at(own, 0);
    dos_test::Word status_file = dos_test::word_at(own, table.end);
    dos_test::Word program = dos_test::word_at(own, status_file.end);
    load_table(table.text);

    dos::FarAddress system = dos::get_vector(0x21);
    clock_chain[0] = system.offset;
    clock_chain[1] = system.segment;
    dos::set_vector(
        0x21, {dos::our_segment(),
               static_cast<std::uint16_t>(dos::offset_of(reinterpret_cast<const void*>(clock_service)))});
    dos::CommandTail tail = dos::command_tail("", own.data + program.end, own.size - program.end);
    std::uint16_t error = dos::start_program(program.text, tail);
    dos::set_vector(0x21, system);
    dos_test::record_outcome(status_file.text, error);
}

}  // namespace

namespace common {
const Program this_program = {"CLOCK   ", clock_main, true};
}
