// FAULT.COM: commits the fault its command tail names, "divide" or
// "opcode", so the tests can see the program end with a message.
#include "common/command.h"
#include "common/frame.h"

namespace {

volatile int zero = 0;
volatile int dividend = 1;
volatile int result;

void fault_main() {
    common::Text tail = common::command_tail();
    if (tail == common::Text("DIVIDE")) result = dividend / zero;
    if (tail == common::Text("OPCODE")) asm volatile("ud2");
}

}  // namespace

namespace common {
const Program this_program = {"FAULT   ", fault_main};
}
