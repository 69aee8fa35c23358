// What a failing disk or device access is reported as.
//
// The system tells what went wrong and whether the device was a disk; the
// same kind of error means a different message on a disk (a drive that is
// not ready) and on a character device (one that timed out).
#pragma once

#include "common/failure.h"

namespace common {

enum class DeviceErrorKind : unsigned char {
    sharing_or_lock,
    write_protected,
    unknown_unit,
    out_of_paper,
    write_fault,
    not_ready,
    unknown_medium,
    other,  // read and seek errors, sector not found, general failure
};

Failure device_failure(DeviceErrorKind kind, bool disk);

}  // namespace common
