#include "dos/platform/dos_errors.h"

namespace dos {

using common::Failure;

namespace {

// DOS error codes, as functions 3Dh, 3Fh and 40h return them.
constexpr std::uint16_t file_not_found = 0x02;
constexpr std::uint16_t path_not_found = 0x03;
constexpr std::uint16_t no_handles_left = 0x04;
constexpr std::uint16_t access_denied = 0x05;
constexpr std::uint16_t write_protected = 0x13;
constexpr std::uint16_t sharing_violation = 0x20;
constexpr std::uint16_t lock_violation = 0x21;

bool refused_by_sharing(std::uint16_t error) {
    return error == sharing_violation || error == lock_violation || error == write_protected;
}

// The same critical error is a drive not ready on a disk and a timeout on a
// character device.
Failure critical_failure(std::uint8_t code, bool disk) {
    switch (code) {
    case 0x00:  // write-protected
    case 0x0D:  // sharing violation
    case 0x0E:  // lock violation
        return Failure::permission_denied;
    case 0x01:  // unknown unit
        return Failure::device_unavailable;
    case 0x02:  // not ready
        return disk ? Failure::disk_not_ready : Failure::device_timeout;
    case 0x07:  // unknown medium
        return disk ? Failure::disk_media_error : Failure::device_io_error;
    case 0x09:
        return Failure::out_of_paper;
    case 0x0A:
        return Failure::device_fault;
    default:  // read and seek errors, sector not found, general failure
        return Failure::device_io_error;
    }
}

}  // namespace

Failure open_failure(std::uint16_t error) {
    if (refused_by_sharing(error)) return Failure::permission_denied;
    switch (error) {
    case path_not_found:
        return Failure::path_not_found;
    case no_handles_left:
        return Failure::too_many_files;
    case access_denied:
        return Failure::path_file_access_error;
    case file_not_found:
    default:
        return Failure::file_not_found;
    }
}

Failure io_failure(std::uint16_t error) {
    if (refused_by_sharing(error)) return Failure::permission_denied;
    if (error == access_denied) return Failure::path_file_access_error;
    return Failure::device_io_error;
}

Failure device_failure(const DeviceError& e) { return critical_failure(e.code, e.disk); }

}  // namespace dos
