/*
 * Builds the bytes that take the terminal's keypad and meta modes and give them back, and lists
 * the key sequences its terminfo entry names. The append functions only add to the caller's
 * string, which the caller must still write out; terminfo has to be loaded before, as the strings
 * are looked up at each call.
 */
#include "host/terminal/terminal_modes.h"

#include <cstring>

#include "host/terminal/terminfo.h"

namespace host::terminal_modes {

namespace {

// xterm's meta modes, which its entry and those of its kin name (smm sets
// its eightBitInput); 1036 is metaSendsEscape, saved and restored by
// xterm's own XTSAVE and XTRESTORE.
bool has_xterm_meta_modes() {
    const char* meta_on = terminfo::string("smm");
    return meta_on && std::strcmp(meta_on, "\033[?1034h") == 0;
}

// The save must come before the set, or the restore would bring back our own setting instead of
// the one found.
constexpr const char* meta_sends_escape = "\033[?1036s\033[?1036h";
constexpr const char* meta_as_found = "\033[?1036r";

}  // namespace

void append_taken(std::string& out) {
    terminfo::append(out, terminfo::string("smkx"));
    if (has_xterm_meta_modes()) out += meta_sends_escape;
}

void append_given_back(std::string& out) {
    terminfo::append(out, terminfo::string("rmkx"));
    if (has_xterm_meta_modes()) out += meta_as_found;
}

void append_cursor_shown(std::string& out) {
    const char* hide = terminfo::string("civis");
    // Where hiding is just mode 25, only that mode is undone; cnorm may also change the cursor's
    // blinking.
    if (hide && std::strcmp(hide, "\033[?25l") == 0)
        out += "\033[?25h";
    else
        terminfo::append(out, terminfo::string("cnorm"));
}

std::vector<KeyDecoder::KnownKey> known_keys() {
    using pc::Named;
    struct Capability {
        const char* name;
        Named key;
    };
    static const Capability capabilities[] = {
        {"kcuu1", Named::up},     {"kcud1", Named::down}, {"kcub1", Named::left},  {"kcuf1", Named::right},
        {"khome", Named::home},   {"kend", Named::end},   {"kpp", Named::page_up}, {"knp", Named::page_down},
        {"kich1", Named::insert}, {"kdch1", Named::del},  {"kb2", Named::center},  {"kcbt", Named::back_tab},
    };
    // Capabilities the entry lacks are skipped, so the list holds at most 24 keys and may be
    // empty.
    std::vector<KeyDecoder::KnownKey> keys;
    for (const Capability& c : capabilities)
        if (const char* s = terminfo::string(c.name)) keys.push_back({s, c.key});
    for (int n = 1; n <= 12; ++n) {
        std::string name = "kf" + std::to_string(n);
        if (const char* s = terminfo::string(name.c_str())) keys.push_back({s, pc::function_key(n)});
    }
    return keys;
}

}  // namespace host::terminal_modes
