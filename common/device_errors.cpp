/*
 * Maps a device error to the failure shown to the user, with the disk flag deciding only where one
 * kind has two meanings.
 */
#include "common/device_errors.h"

namespace common {

Failure device_failure(DeviceErrorKind kind, bool disk) {
    switch (kind) {
    case DeviceErrorKind::sharing_or_lock:
    case DeviceErrorKind::write_protected:
        return Failure::permission_denied;
    case DeviceErrorKind::unknown_unit:
        return Failure::device_unavailable;
    case DeviceErrorKind::out_of_paper:
        return Failure::out_of_paper;
    case DeviceErrorKind::write_fault:
        return Failure::device_fault;
    case DeviceErrorKind::not_ready:
        return disk ? Failure::disk_not_ready : Failure::device_timeout;
    case DeviceErrorKind::unknown_medium:
        return disk ? Failure::disk_media_error : Failure::device_io_error;
    case DeviceErrorKind::other:
        return Failure::device_io_error;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind lacks a case.
    return Failure::device_io_error;
}

}  // namespace common
