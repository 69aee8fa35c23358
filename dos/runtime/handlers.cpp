/*
 * Points four interrupt vectors at the program's own code and gives back the previous ones on
 * request. The table of hooks holds each saved address, so installing and restoring are loops over
 * it, and the two fault vectors can be lent out separately. The critical-error stub leaves its
 * findings in shared variables that are cleared before a call and read after it. The fault stubs
 * rebuild the stack and end the program with a message.
 */
#include "dos/runtime/handlers.h"

#include "common/platform.h"
#include "dos/runtime/far_memory.h"
#include "dos/runtime/faults.h"
#include "dos/runtime/interrupt.h"

// The handlers themselves. The system enters them with its own DS, so they
// reach our variables through CS, which is our segment too.
extern "C" {
void ignore_break();
void critical_error();
void divide_fault();
void invalid_opcode_fault();
[[noreturn]] void dos_fault(std::uint32_t vector);

// Volatile because the assembly stub writes these during an interrupt, where the compiler sees no
// store.
volatile std::uint16_t critical_ax, critical_di, critical_attributes;
volatile std::uint8_t critical_seen;
extern std::uint32_t dos_stack_top;
}

asm(R"(
    .text
ignore_break:
    iretw

# AH bit 7 clear: a disk error; set: a character device, or a damaged FAT
# in memory, which the attribute word of the device header (BP:SI) tells
# apart. The call is failed when the system allows that (DOS 3 and on);
# DOS 2 knows no failing, so it is let through and the caller still sees
# the error recorded here.
critical_error:
    movw %ax, %cs:critical_ax
    movw %di, %cs:critical_di
    pushw %ds
    movw %bp, %ds
    movw 4(%si), %ax
    popw %ds
    movw %ax, %cs:critical_attributes
    movb $1, %cs:critical_seen
    movw %cs:critical_ax, %ax
    testb $0x08, %ah
    movb $0, %al
    jz 1f
    movb $3, %al
1:  iretw

# A fault can come with any stack: take ours back from its top and end the
# program from there.
divide_fault:
    movl $0, %eax
    jmp 2f
invalid_opcode_fault:
    movl $6, %eax
2:  movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %ss
    movl dos_stack_top, %esp
    sti
    cld
    pushl %eax
    calll dos_fault
)");

namespace dos {

FarAddress get_vector(std::uint8_t number) {
    std::uint16_t segment, offset;
    // The service returns the segment in ES, which must equal DS again before compiled code runs
    // string instructions. For vector 24h, AX goes in as 3524h.
    asm volatile(
        "pushw %%es\n\t"
        "int $0x21\n\t"
        "movw %%es, %0\n\t"
        "popw %%es"
        : "=r"(segment), "=b"(offset)
        : "a"(0x3500u | number)
        : "memory");
    return {segment, offset};
}

void set_vector(std::uint8_t number, FarAddress to) {
    // Every operand is already in a register, so nothing is read through DS while it holds the
    // handler's segment.
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w2, %%ds\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        :
        : "a"(0x2500u | number), "d"(static_cast<std::uint32_t>(to.offset)),
          "b"(static_cast<std::uint32_t>(to.segment))
        : "memory");
}

namespace {

FarAddress ours(void (*handler)()) {
    return {our_segment(), static_cast<std::uint16_t>(offset_of(reinterpret_cast<const void*>(handler)))};
}

struct Hook {
    std::uint8_t vector;
    void (*handler)();
    FarAddress saved;
    bool installed;
};

Hook hooks[] = {
    {0x23, ignore_break, {}, false},
    {0x24, critical_error, {}, false},
    {0x00, divide_fault, {}, false},
    {0x06, invalid_opcode_fault, {}, false},
};

// Picks vectors 00h and 06h from the table; 23h and 24h stay installed during a loan.
constexpr bool is_fault(const Hook& h) { return h.vector < 0x10; }

void install(Hook& h) {
    // A second install must not save our own handler as the previous one. After a loan the vector
    // is read afresh.
    if (!h.installed) h.saved = get_vector(h.vector);
    set_vector(h.vector, ours(h.handler));
    h.installed = true;
}

void put_back(Hook& h) {
    if (h.installed) set_vector(h.vector, h.saved);
    h.installed = false;
}

}  // namespace

void install_handlers() {
    for (Hook& h : hooks) install(h);
}

void restore_handlers() {
    for (Hook& h : hooks) put_back(h);
}

void lend_fault_vectors() {
    for (Hook& h : hooks)
        if (is_fault(h)) put_back(h);
}

void retake_fault_vectors() {
    for (Hook& h : hooks)
        if (is_fault(h)) install(h);
}

// Only the flag is cleared; the other recorded values stay stale until the next error.
void forget_device_error() { critical_seen = 0; }

DeviceError last_device_error() {
    DeviceError e;
    e.seen = critical_seen != 0;
    e.code = static_cast<std::uint8_t>(critical_di);
    // Both top bits are needed: AH bit 7 with a block device's attributes means a damaged FAT,
    // which counts as disk.
    bool character_device = (critical_ax & 0x8000u) && (critical_attributes & 0x8000u);
    e.disk = !character_device;
    return e;
}

namespace {

void say(const char* s) {
    // Going through unsigned char keeps a negative char from spilling sign bits into DH.
    for (; *s; ++s) dos_service({.ax = 0x0600, .dx = static_cast<std::uint8_t>(*s)});
}

const char* message(Fault what) {
    switch (what) {
    case Fault::divide_error:
        return "Divide overflow";
    case Fault::invalid_opcode:
        return "Invalid instruction";
    case Fault::pure_virtual_call:
        return "Pure virtual function call";
    }
    return "Fault";
}

}  // namespace

[[noreturn]] void fault(Fault what) {
    say("\r\n");
    say(message(what));
    say("\r\n");
    common::platform().end(255);
    __builtin_unreachable();
}

}  // namespace dos

// The stubs push 0 or 6 as the argument. It must not return, since the interrupted stack has been
// abandoned.
extern "C" [[noreturn]] void dos_fault(std::uint32_t vector) {
    dos::fault(vector == 0 ? dos::Fault::divide_error : dos::Fault::invalid_opcode);
}
