// The interrupt handlers the program puts in place of the system's while
// it runs: Ctrl-C, critical errors, and the divide and invalid-opcode
// faults. Every one is put back before the program ends.
#pragma once

#include <cstdint>

#include "dos/runtime/far_memory.h"

namespace dos {

// An interrupt vector, read and set through DOS.
FarAddress get_vector(std::uint8_t number);
void set_vector(std::uint8_t number, FarAddress to);

void install_handlers();
void restore_handlers();

// A program started by EXEC must meet the system's fault handlers, not
// ours, which would end the wrong process.
void lend_fault_vectors();
void retake_fault_vectors();

// What the critical-error handler saw: it fails the call, or, where the
// system offers no failing, lets it pass; either way the error is kept
// here for the caller to report.
struct DeviceError {
    bool seen = false;
    std::uint8_t code = 0;  // the critical-error code, 0 to 0Ch and on
    bool disk = false;
};

void forget_device_error();
DeviceError last_device_error();

}  // namespace dos
