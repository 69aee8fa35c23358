#include "dos/platform/interpreter.h"

#include "common/command.h"
#include "dos/platform/environment.h"
#include "dos/platform/memory_block.h"
#include "dos/runtime/handlers.h"
#include "dos/runtime/interrupt.h"

extern "C" {
// EXEC (4B00h) of `path` with the parameter block; 0, or the DOS error.
std::uint16_t dos_exec(const char* path, const void* parameters);
volatile std::uint32_t exec_saved_esp;
volatile std::uint16_t exec_saved_ss;
volatile std::uint16_t exec_result;
}

// DOS 2 returns from EXEC with every register lost, SS:SP among them, so
// the stack is found again through CS, and the registers g++ expects kept
// are pushed before and popped after.
asm(R"(
    .text
    .globl dos_exec
dos_exec:
    pushal
    pushw %ds
    pushw %es
    movl 40(%esp), %edx
    movl 44(%esp), %ebx
    movl %esp, %cs:exec_saved_esp
    movw %ss, %cs:exec_saved_ss
    movw $0x4B00, %ax
    int $0x21
    cli
    movw %cs:exec_saved_ss, %ss
    movl %cs:exec_saved_esp, %esp
    sti
    cld
    jc 1f
    xorw %ax, %ax
1:  movw %ax, %cs:exec_result
    popw %es
    popw %ds
    popal
    movzwl exec_result, %eax
    retl
)");

namespace dos {

namespace {

struct [[gnu::packed]] FarPointer {
    std::uint16_t offset;
    std::uint16_t segment;
};

struct [[gnu::packed]] ExecParameters {
    std::uint16_t environment;  // 0: the child gets a copy of ours
    FarPointer tail;
    FarPointer first_fcb;
    FarPointer second_fcb;
};

constexpr std::uint16_t not_enough_memory = 8;

// The command tail as DOS passes it: a count, the text, a CR. The tail
// area of the child's prefix holds 127 bytes after the count, so "/C " and
// the longest command line fill it, and the CR falls outside; the count
// still says where the text ends.
struct Tail {
    unsigned char count = 0;
    char text[3 + common::longest_command_line + 1] = {};
};

Tail make_tail(common::Bytes line) {
    constexpr char prefix[] = "/C ";
    Tail t;
    std::size_t n = 0;
    for (const char* p = prefix; *p; ++p) t.text[n++] = *p;
    for (std::size_t i = 0; i < line.size && n < sizeof t.text - 1; ++i) t.text[n++] = line.data[i];
    t.count = static_cast<unsigned char>(n);
    t.text[n] = '\r';
    return t;
}

FarPointer near(const void* p) { return {static_cast<std::uint16_t>(offset_of(p)), our_segment()}; }

// The interpreter can leave the cursor at the foot of the screen, where
// the next output would overwrite its last line.
void line_end_if_on_last_row() {
    Registers cursor = bios_video({.ax = 0x0300, .bx = 0});
    if (cursor.dh() != 24) return;
    bios_video({.ax = 0x0E0D, .bx = 0});
    bios_video({.ax = 0x0E0A, .bx = 0});
}

}  // namespace

common::RunOutcome run_interpreter(common::Bytes line) {
    Interpreter path = interpreter_path();
    Tail tail = make_tail(line);
    // The file control blocks of our own prefix, at 5Ch and 6Ch.
    ExecParameters parameters{0, near(&tail), {0x5C, our_segment()}, {0x6C, our_segment()}};

    shrink_to_segment();
    lend_fault_vectors();
    std::uint16_t error = dos_exec(path.text, &parameters);
    retake_fault_vectors();
    regrow();

    if (error == not_enough_memory) return common::RunOutcome::out_of_memory;
    if (error != 0) return common::RunOutcome::not_started;
    line_end_if_on_last_row();
    return common::RunOutcome::ran;
}

}  // namespace dos
