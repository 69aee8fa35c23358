/*
 * Checks the text that device_failure and failure_message give together: the first turns an error
 * kind and a disk flag into a failure, the second turns that into words.
 */
#include "common/device_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::DeviceErrorKind;
using common::failure_message;

// Each device error on a disk and on a character device.
TEST(DeviceErrors, MessageForDiskAndCharacterDevice) {
    struct Row {
        DeviceErrorKind kind;
        // std::string, not const char*, so that EXPECT_EQ compares the characters and not two
        // addresses.
        std::string disk;
        std::string device;
    } rows[] = {
        {DeviceErrorKind::sharing_or_lock, "Permission denied", "Permission denied"},
        {DeviceErrorKind::write_protected, "Permission denied", "Permission denied"},
        {DeviceErrorKind::unknown_unit, "Device unavailable", "Device unavailable"},
        {DeviceErrorKind::out_of_paper, "Out of paper", "Out of paper"},
        {DeviceErrorKind::write_fault, "Device fault", "Device fault"},
        {DeviceErrorKind::not_ready, "Disk not ready", "Device timeout"},
        {DeviceErrorKind::unknown_medium, "Disk-media error", "Device I/O error"},
        {DeviceErrorKind::other, "Device I/O error", "Device I/O error"},
    };
    for (const Row& r : rows) {
        // The flag is true for a disk: not_ready then reads "Disk not ready", and "Device timeout"
        // with false.
        EXPECT_EQ(failure_message(common::device_failure(r.kind, true)), r.disk) << static_cast<int>(r.kind);
        EXPECT_EQ(failure_message(common::device_failure(r.kind, false)), r.device)
            << static_cast<int>(r.kind);
    }
}

}  // namespace
