// Where a .COM program begins: DOS has loaded it at 100h with CS, DS, ES
// and SS all on its program segment prefix, and SP at the top of the
// memory it was given, at most the 64 KB of the segment.
//
// The code g++ makes for 16-bit mode is 32-bit code with size prefixes: it
// addresses through the whole of ESP, so the upper half that DOS left
// behind must go before the first call.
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
    movl %esp, dos_stack_top
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb %al, %es:(%edi)
    xorl %ebp, %ebp
    calll dos_main
    .text
)");

namespace dos {

// A full segment leaves SP at 0 on some systems: the stack starts at 64 KB.
std::uint32_t stack_top() { return dos_stack_top == 0 ? 0x10000u : dos_stack_top; }

}  // namespace dos

extern "C" [[noreturn]] void dos_main() {
    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
    main();
    // main never returns; should it, the program ends as a .COM may.
    asm volatile("movw $0x4C00, %ax\n\tint $0x21");
    __builtin_unreachable();
}
