// DOS error codes and critical errors as the failures the programs report.
#pragma once

#include <cstdint>

#include "common/failure.h"
#include "dos/runtime/handlers.h"

namespace dos {

// For the error code of a failed open (function 3Dh).
common::Failure open_failure(std::uint16_t error);
// For the error code of a failed read or write (functions 3Fh and 40h).
common::Failure io_failure(std::uint16_t error);
// For what the critical-error handler recorded.
common::Failure device_failure(const DeviceError& e);

}  // namespace dos
