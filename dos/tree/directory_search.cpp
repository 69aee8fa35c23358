#include "dos/tree/directory_search.h"

#include <cstdint>

#include "dos/runtime/interrupt.h"

namespace dos {

namespace {

constexpr std::uint32_t directory_attribute = 0x10;

// The disk transfer area that functions 4Eh and 4Fh fill and read back.
struct [[gnu::packed]] FoundEntry {
    char search_state[21];
    std::uint8_t attributes;
    std::uint16_t time;
    std::uint16_t date;
    std::uint32_t size;
    char name[13];
};

FoundEntry found;

bool is_dot_entry(const char* name) { return name[0] == '.'; }

}  // namespace

SubdirectorySearch::SubdirectorySearch(const char* directory) {
    std::size_t n = 0;
    for (; directory[n] && n + 4 < sizeof pattern_; ++n) pattern_[n] = directory[n];
    const char* all = "*.*";
    for (std::size_t i = 0; i < 4; ++i) pattern_[n + i] = all[i];
}

// The search state lives in the transfer area, so it is set again before
// each step: the caller may have searched elsewhere in between.
bool SubdirectorySearch::step(bool first) {
    dos_service({.ax = 0x1A00, .dx = offset_of(&found)});
    Registers r = first ? dos_service({.ax = 0x4E00, .cx = directory_attribute, .dx = offset_of(pattern_)})
                        : dos_service({.ax = 0x4F00});
    return !r.carry;
}

bool SubdirectorySearch::next(DirectoryName& name) {
    while (!ended_) {
        bool got = step(!started_);
        started_ = true;
        if (!got) {
            ended_ = true;
            break;
        }
        // Ordinary files come back too: the attribute asks for directories
        // in addition to them.
        if (!(found.attributes & directory_attribute) || is_dot_entry(found.name)) continue;
        for (std::size_t i = 0; i < sizeof name.text; ++i) name.text[i] = found.name[i];
        name.text[sizeof name.text - 1] = 0;
        return true;
    }
    return false;
}

}  // namespace dos
