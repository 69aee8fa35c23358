// Where a .COM program begins: DOS has loaded it at 100h with CS, DS, ES
// and SS all on its program segment prefix, and SP near the top of the
// segment.
//
// The code g++ makes for 16-bit mode is 32-bit code with size prefixes: it
// addresses through the whole of ESP, so the upper half that DOS left
// behind must go before the first call.
//
// SP is no measure of the memory DOS gave: some systems set FFFEh whatever
// the size of the block. The word at offset 2 of the prefix is the segment
// just past the block, so the stack starts below that. When not even the
// uninitialised data and a little stack fit, nothing of the program can
// run: the start-up failure is reported from here, in the short form.
#include "dos/runtime/start.h"

#include <cstdint>

int main();

extern "C" {
// Laid out by com.ld.
extern char __bss_start[], __bss_end[];
using Constructor = void (*)();
extern Constructor __init_array_start[], __init_array_end[];

[[noreturn]] void dos_main();

// Set before the uninitialised data is cleared, so it lives in .data.
__attribute__((section(".data"))) std::uint32_t dos_stack_top = 0;
}

asm(R"(
    .section .text.start, "ax"
    .globl _start
_start:
    cld
    movzwl %sp, %esp
    testl %esp, %esp
    jnz 0f
    movl $0x10000, %esp
0:  movzwl 2, %eax
    movw %cs, %dx
    movzwl %dx, %edx
    subl %edx, %eax
    cmpl $0x1000, %eax
    jb 1f
    movl $0x1000, %eax
1:  shll $4, %eax
    cmpl %eax, %esp
    jbe 2f
    movl %eax, %esp
2:  cmpl $0x10000, %esp
    jb 3f
    movl $0xFFFE, %esp
3:  movl %esp, dos_stack_top
    cmpl $__start_up_floor, %esp
    jb too_little_memory
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb %al, %es:(%edi)
    xorl %ebp, %ebp
    calll dos_main

# The version check comes first here too: DOS 1 ends silently (it knows no
# function 4Ch, and ends a .COM by INT 20h); 2.0 to 2.09 are told they are
# too old, with status 255; later ones are told that memory is short, with
# status 0, as any start-up failure ends.
too_little_memory:
    movw $0x3000, %ax
    int $0x21
    cmpb $2, %al
    jb 9f
    ja 5f
    cmpb $10, %ah
    jae 5f
    movw $too_old_text, %si
    movb $0xFF, %bl
    jmp 6f
5:  movw $out_of_memory_text, %si
    movb $0xFF, %bl             # a failure, however early
6:  lodsb
    testb %al, %al
    jz 7f
    movb %al, %dl
    movb $0x06, %ah
    int $0x21
    jmp 6b
7:  movb %bl, %al
    movb $0x4C, %ah
    int $0x21
9:  int $0x20

    .section .rodata.start, "a"
out_of_memory_text:
    .asciz "Out of memory"
too_old_text:
    .asciz "\r\nrun-time error R6004\r\n- DOS 2.10 or later required"
    .text
)");

namespace dos {

std::uint32_t stack_top() { return dos_stack_top; }

}  // namespace dos

extern "C" [[noreturn]] void dos_main() {
    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
    main();
    // main never returns; should it, the program ends as a .COM may.
    asm volatile("movw $0x4C00, %ax\n\tint $0x21");
    __builtin_unreachable();
}
