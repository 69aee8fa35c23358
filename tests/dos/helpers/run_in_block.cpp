// RUNIN.COM: starts a program when the largest free memory block holds
// just the given number of paragraphs, so that DOS gives it that much
// (less the copy of the environment), and appends its exit status. With
// /V and a version, function 30h answers the program with that version
// (as "ver set" would, which RUNIN itself could then not run under). With
// /A, every resize of its memory block (function 4Ah) is answered with
// error 7, as when the chain of memory blocks is destroyed.
//   RUNIN [/Vmajor.minor] [/A] paragraphs statusfile program [tail]
#include "common/frame.h"
#include "dos/platform/memory_block.h"
#include "dos/runtime/handlers.h"
#include "tests/dos/helpers/child.h"

extern "C" {
volatile std::uint8_t version_faked, arena_destroyed;
volatile std::uint16_t version_answer;    // AL major, AH minor
volatile std::uint16_t own_segment;       // RUNIN's own resizes pass
volatile std::uint16_t version_chain[2];  // the system's handler: offset, segment
void faked_services();
}

// A failed call returns with the carry flag set in the flags that IRET
// takes back, at 6(%bp) once BP is pushed.
asm(R"(
    .text
faked_services:
    cmpb $0x4A, %ah
    jne 1f
    cmpb $0, %cs:arena_destroyed
    je 1f
    pushw %ax
    movw %es, %ax
    cmpw %cs:own_segment, %ax
    popw %ax
    je 1f
    movw $7, %ax
    pushw %bp
    movw %sp, %bp
    orw $1, 6(%bp)
    popw %bp
    iretw
1:  cmpb $0x30, %ah
    jne 2f
    cmpb $0, %cs:version_faked
    je 2f
    movw %cs:version_answer, %ax
    iretw
2:  ljmpw *%cs:version_chain
)");

namespace {

// "/V2.0" as AL 2 and AH 0, the order function 30h answers in.
std::uint16_t version_word(const char* text) {
    std::uint32_t major = dos_test::number(text);
    while (*text && *text != '.') ++text;
    std::uint32_t minor = *text ? dos_test::number(text + 1) : 0;
    return static_cast<std::uint16_t>(minor << 8 | major);
}

constexpr int most_held = 16;

// 0 when DOS has no block of that size.
std::uint16_t allocate(std::uint16_t paragraphs) {
    dos::Registers r = dos::dos_service({.ax = 0x4800, .bx = paragraphs});
    return r.carry ? 0 : static_cast<std::uint16_t>(r.ax);
}

std::uint16_t largest_free() {
    dos::Registers r = dos::dos_service({.ax = 0x4800, .bx = 0xFFFF});
    return r.carry ? static_cast<std::uint16_t>(r.bx) : 0xFFFF;
}

void release(std::uint16_t segment) {
    asm volatile("pushw %%es\n\tmovw %0, %%es\n\tmovb $0x49, %%ah\n\tint $0x21\n\tpopw %%es"
                 :
                 : "r"(segment)
                 : "eax", "cc", "memory");
}

void run_in_block_main() {
    common::Bytes own = common::platform().raw_command_tail();
    dos_test::Word size = dos_test::word_at(own, 0);
    for (; size.text[0] == '/'; size = dos_test::word_at(own, size.end)) {
        char option = size.text[1];
        if (option == 'V' || option == 'v') {
            version_faked = 1;
            version_answer = version_word(size.text + 2);
        }
        if (option == 'A' || option == 'a') arena_destroyed = 1;
    }
    bool faked = version_faked || arena_destroyed;
    dos_test::Word status_file = dos_test::word_at(own, size.end);
    dos_test::Word program = dos_test::word_at(own, status_file.end);
    auto paragraphs = static_cast<std::uint16_t>(dos_test::number(size.text));

    // Take the block the child is to have first, then every other free
    // block, and give back only the first.
    dos::shrink_to_segment();
    std::uint16_t block = allocate(paragraphs);
    if (block == 0) common::fail(common::Failure::out_of_memory);
    std::uint16_t held[most_held];
    int count = 0;
    for (std::uint16_t free = largest_free(); free != 0 && count < most_held; free = largest_free())
        held[count++] = allocate(free);
    release(block);

    dos::CommandTail tail = dos::command_tail("", own.data + program.end, own.size - program.end);
    dos::FarAddress system = dos::get_vector(0x21);
    if (faked) {
        version_chain[0] = system.offset;
        version_chain[1] = system.segment;
        own_segment = dos::our_segment();
        dos::set_vector(0x21, {dos::our_segment(), static_cast<std::uint16_t>(dos::offset_of(
                                                       reinterpret_cast<const void*>(faked_services)))});
    }
    std::uint16_t error = dos::start_program(program.text, tail);
    if (faked) dos::set_vector(0x21, system);
    while (count > 0) release(held[--count]);
    dos_test::record_outcome(status_file.text, error);
}

}  // namespace

namespace common {
const Program this_program = {"RUNIN   ", run_in_block_main, true};
}
