#include "host/interpreter/interpreter.h"

#include <limits.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/text.h"
#include "host/signals.h"
#include "host/system_io.h"

extern char** environ;

namespace host {

const char* comspec() {
    const char* named = std::getenv("COMSPEC");
    return named && *named ? named : nullptr;
}

// The kernel takes an argument of up to 32 pages (MAX_ARG_STRLEN), its NUL
// included.
std::size_t longest_comspec_line() {
    long page = sysconf(_SC_PAGESIZE);
    std::size_t longest_argument = 32 * static_cast<std::size_t>(page > 0 ? page : 4096) - 1;
    return std::min<std::size_t>(longest_argument, common::Text::longest);
}

std::size_t longest_builtin_line() { return PATH_MAX - 1; }

common::RunOutcome run_comspec(const char* comspec, std::string_view line) {
    std::string text(line);
    char switch_c[] = "/C";
    char* argv[] = {const_cast<char*>(comspec), switch_c, text.data(), nullptr};

    // The child gets the signals as we found them: Ctrl-C ends the
    // command, not us.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    spawn_with_signals_as_found(attr);

    pid_t child;
    int error = posix_spawnp(&child, comspec, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (error == ENOMEM || error == E2BIG) return common::RunOutcome::out_of_memory;
    if (error != 0) return common::RunOutcome::not_started;
    // An interpreter of the user's own can say how its command went, as
    // DOS's never could.
    return child_succeeded(child) ? common::RunOutcome::ran : common::RunOutcome::failed;
}

}  // namespace host
