// Memory that no one may touch, marked so in the sanitizer builds: with
// AddressSanitizer any access to it is reported. Elsewhere these do nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define COMMON_POISON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COMMON_POISON_ASAN 1
#endif
#endif
#if defined(COMMON_POISON_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace common {

inline void poison([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#if defined(COMMON_POISON_ASAN)
    __asan_poison_memory_region(p, n);
#endif
}

inline void unpoison([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#if defined(COMMON_POISON_ASAN)
    __asan_unpoison_memory_region(p, n);
#endif
}

}  // namespace common
