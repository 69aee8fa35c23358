// What g++ calls on its own and would take from the C library and libgcc,
// neither of which exists for a 16-bit program.
#include <cstddef>
#include <cstdint>

#include "dos/runtime/faults.h"

extern "C" {

// String instructions run on ES:EDI and DS:ESI; ES is DS in this program.
void* memcpy(void* to, const void* from, std::size_t n) {
    void* d = to;
    asm volatile("rep movsb %%ds:(%%esi), %%es:(%%edi)" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    auto* s = static_cast<const unsigned char*>(from);
    if (d <= s || d >= s + n) return memcpy(to, from, n);
    // Overlapping with the source below: copy from the top down.
    d += n - 1;
    s += n - 1;
    asm volatile("std\n\trep movsb %%ds:(%%esi), %%es:(%%edi)\n\tcld"
                 : "+D"(d), "+S"(s), "+c"(n)
                 :
                 : "memory");
    return to;
}

void* memset(void* to, int value, std::size_t n) {
    void* d = to;
    asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
    auto* p = static_cast<const unsigned char*>(a);
    auto* q = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}

// Static objects are never destroyed: the process just ends.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

[[noreturn]] void __cxa_pure_virtual() { dos::fault(dos::Fault::pure_virtual_call); }

}  // extern "C"

// Only the deleting destructors of classes with virtual destructors name
// these; nothing in the program is ever allocated with new.
void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
