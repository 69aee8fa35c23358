#include "dos/platform/memory_block.h"

#include "dos/runtime/interrupt.h"
#include "dos/runtime/start.h"

extern "C" char __bss_end[];
extern "C" char __stack_size[];  // an absolute symbol of com.ld

namespace dos {

using common::Failure;

namespace {

constexpr std::uint16_t arena_destroyed = 7;
constexpr std::uint16_t not_enough_memory = 8;

// Function 4Ah on the block of our program segment prefix, which is ES.
Registers resize(std::uint16_t paragraphs) { return dos_service({.ax = 0x4A00, .bx = paragraphs}); }

void fail_on(const Registers& r) {
    if (!r.carry) return;
    std::uint16_t error = static_cast<std::uint16_t>(r.ax);
    if (error == not_enough_memory) return;
    common::fail(error == arena_destroyed ? Failure::dos_memory_arena_error : Failure::far_heap_corrupt);
}

// Asking for the impossible answers with the most that can be had.
void grow_to_largest() {
    Registers probe = resize(0xFFFF);
    fail_on(probe);
    if (probe.carry) fail_on(resize(static_cast<std::uint16_t>(probe.bx)));
}

std::uint32_t address_of(const char* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

void claim_all_memory() { grow_to_largest(); }

void shrink_to_segment() { fail_on(resize(static_cast<std::uint16_t>((stack_top() + 15) / 16))); }

void regrow() { grow_to_largest(); }

common::Memory free_part_of_segment() {
    std::uint32_t bottom = address_of(__bss_end);
    std::uint32_t stack_bottom = stack_top() - address_of(__stack_size);
    if (stack_top() < address_of(__stack_size) || stack_bottom < bottom) common::fail(Failure::out_of_memory);
    return {__bss_end, stack_bottom - bottom};
}

}  // namespace dos
