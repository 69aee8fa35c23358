#include "dos/platform/program_start.h"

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

FarPointer near(const void* p) { return {static_cast<std::uint16_t>(offset_of(p)), our_segment()}; }

// The count and text that the child's prefix has room for.
constexpr std::size_t tail_area = 127;

}  // namespace

CommandTail command_tail(const char* prefix, const char* text, std::size_t size) {
    CommandTail t;
    std::size_t n = 0;
    for (const char* p = prefix; *p && n < tail_area; ++p) t.text[n++] = *p;
    for (std::size_t i = 0; i < size && n < tail_area; ++i) t.text[n++] = text[i];
    t.count = static_cast<unsigned char>(n);
    t.text[n] = '\r';
    return t;
}

std::uint16_t start_program(const char* path, const CommandTail& tail) {
    // The file control blocks of our own prefix, at 5Ch and 6Ch.
    ExecParameters parameters{0, near(&tail), {0x5C, our_segment()}, {0x6C, our_segment()}};
    shrink_to_segment();
    lend_fault_vectors();
    std::uint16_t error = dos_exec(path, &parameters);
    retake_fault_vectors();
    regrow();
    return error;
}

}  // namespace dos
