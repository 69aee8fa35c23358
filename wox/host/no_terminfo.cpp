// wox draws no screen: its platform's terminal is never made, so wox takes
// this in place of terminfo and the terminfo library stays out of it. A
// terminal made all the same finds no description and fails at its start.
#include "host/terminal/terminfo.h"

namespace host::terminfo {

bool load(int) { return false; }

const char* string(const char*) { return nullptr; }

int number(const char*) { return -1; }

bool flag(const char*) { return false; }

void append(std::string&, const char*) {}

void append(std::string&, const char*, int, int) {}

}  // namespace host::terminfo
