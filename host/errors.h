// What a failed system call is reported as.
#pragma once

#include "common/failure.h"

namespace host {

// The failure for an errno from opening a file for reading.
common::Failure open_failure(int error);
// The failure for an errno from reading or writing a device or file.
common::Failure io_failure(int error);

}  // namespace host
