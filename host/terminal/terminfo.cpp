#include "host/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace host::terminfo {

namespace {

bool loaded = false;

// tputs hands its output one character at a time to a plain function.
std::string* target = nullptr;

int to_target(int c) {
    target->push_back(static_cast<char>(c));
    return c;
}

}  // namespace

// A $TERM that terminfo does not know still gets the sequences that
// nearly every terminal of today understands.
bool load(int fd) {
    int found = 0;
    loaded = setupterm(nullptr, fd, &found) == OK;
    if (!loaded) loaded = setupterm("ansi", fd, &found) == OK;
    return loaded;
}

const char* string(const char* name) {
    if (!loaded) return nullptr;
    const char* s = tigetstr(name);
    return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

int number(const char* name) { return loaded ? tigetnum(name) : -1; }

bool flag(const char* name) { return loaded && tigetflag(name) > 0; }

void append(std::string& out, const char* sequence) {
    if (!sequence) return;
    target = &out;
    tputs(sequence, 1, to_target);
}

void append(std::string& out, const char* sequence, int p1, int p2) {
    if (sequence) append(out, tparm(sequence, p1, p2));
}

}  // namespace host::terminfo
