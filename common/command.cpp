/*
 * Reads the program's own arguments and runs outside commands, both through the installed
 * platform, and turns outcomes that cannot be reported as true or false into failures.
 */
#include "common/command.h"

#include "common/frame.h"

namespace common {

Text command_tail() {
    Bytes raw = platform().raw_command_tail();
    std::size_t end = 0;
    while (end < raw.size && raw.data[end] != '\r' && raw.data[end] != '\0') ++end;
    // For the bytes "  go \r", end stops at 5 and start at 2, which gives "GO ".
    std::size_t start = 0;
    while (start < end && raw.data[start] == ' ') ++start;
    return Text(raw.data + start, end - start).upper();
}

bool run_command(const Text& line, Site site) {
    if (line.length() > platform().longest_command_line()) fail(Failure::illegal_function_call, site);
    switch (platform().run_command(Bytes{line.data(), line.length()})) {
    case RunOutcome::ran:
        return true;
    case RunOutcome::failed:
        return false;
    case RunOutcome::out_of_memory:
        // No break is needed, because fail never returns.
        fail(Failure::out_of_memory, site);
    case RunOutcome::not_started:
        fail(Failure::illegal_function_call, site);
    }
    fail(Failure::illegal_function_call, site);
}

}  // namespace common
