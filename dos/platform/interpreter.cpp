#include "dos/platform/interpreter.h"

#include "dos/platform/environment.h"
#include "dos/platform/program_start.h"
#include "dos/platform/screen.h"
#include "dos/runtime/interrupt.h"

namespace dos {

namespace {

constexpr std::uint16_t not_enough_memory = 8;

// The interpreter can leave the cursor at the foot of the screen, where
// the next output would overwrite its last line.
void line_end_if_on_last_row() {
    std::uint32_t page = std::uint32_t{shown_page()} << 8;
    Registers cursor = bios_video({.ax = 0x0300, .bx = page});
    if (cursor.dh() != 24) return;
    bios_video({.ax = 0x0E0D, .bx = page});
    bios_video({.ax = 0x0E0A, .bx = page});
}

}  // namespace

// "/C ", the longest command line and its CR fill the child's tail area
// exactly; the frame hands over nothing longer.
common::RunOutcome run_interpreter(common::Bytes line) {
    Interpreter path = interpreter_path();
    CommandTail tail = command_tail("/C ", line.data, line.size);
    std::uint16_t error = start_program(path.text, tail);
    if (error == not_enough_memory) return common::RunOutcome::out_of_memory;
    if (error != 0) return common::RunOutcome::not_started;
    line_end_if_on_last_row();
    return common::RunOutcome::ran;
}

}  // namespace dos
