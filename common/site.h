// Where a failing operation was called from.
//
// The failure report names the place as "XXXX:XXXX". We have no code
// addresses that mean anything across builds, so a place is the source file
// (its name hashed into the first number) and the line of the call (the
// second). Every operation that can fail takes a Site defaulted at its
// caller, so the report points at the statement, not at the helper.
#pragma once

#include <cstdint>

namespace common {

struct Site {
    std::uint16_t area = 0;
    std::uint16_t offset = 0;

    static constexpr Site here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return Site{hash_basename(file), static_cast<std::uint16_t>(line)};
    }

private:
    // 16-bit FNV-1a of the file's base name, so the number does not depend
    // on where the sources were checked out.
    static constexpr std::uint16_t hash_basename(const char* path) {
        const char* base = path;
        for (const char* p = path; *p; ++p)
            if (*p == '/' || *p == '\\') base = p + 1;
        std::uint32_t h = 2166136261u;
        for (const char* p = base; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
        return static_cast<std::uint16_t>(h ^ (h >> 16));
    }
};

}  // namespace common
