// The DOS error codes and critical-error codes as the messages they end
// the program with. The mapping is plain code, so it is checked here on
// the host.
#include "dos/platform/dos_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::failure_message;

TEST(DosErrors, OpenFailures) {
    struct Row {
        std::uint16_t error;
        std::string message;
    } rows[] = {
        {0x02, "File not found"},         {0x03, "Path not found"},    {0x04, "Too many files"},
        {0x05, "Path/File access error"}, {0x0C, "File not found"},  // invalid access code
        {0x13, "Permission denied"},      {0x20, "Permission denied"}, {0x21, "Permission denied"},
    };
    for (const Row& r : rows) EXPECT_EQ(failure_message(dos::open_failure(r.error)), r.message) << r.error;
}

TEST(DosErrors, ReadAndWriteFailures) {
    EXPECT_STREQ(failure_message(dos::io_failure(0x05)), "Path/File access error");
    EXPECT_STREQ(failure_message(dos::io_failure(0x20)), "Permission denied");
    EXPECT_STREQ(failure_message(dos::io_failure(0x06)), "Device I/O error");  // invalid handle
}

// The critical-error codes of INT 24h, on a disk and on a character device.
TEST(DosErrors, CriticalErrors) {
    struct Row {
        std::uint8_t code;
        std::string disk;
        std::string device;
    } rows[] = {
        {0x00, "Permission denied", "Permission denied"},    // write-protected
        {0x01, "Device unavailable", "Device unavailable"},  // unknown unit
        {0x02, "Disk not ready", "Device timeout"},
        {0x04, "Device I/O error", "Device I/O error"},  // CRC
        {0x07, "Disk-media error", "Device I/O error"},  // unknown medium
        {0x08, "Device I/O error", "Device I/O error"},  // sector not found
        {0x09, "Out of paper", "Out of paper"},
        {0x0A, "Device fault", "Device fault"},            // write fault
        {0x0C, "Device I/O error", "Device I/O error"},    // general failure
        {0x0D, "Permission denied", "Permission denied"},  // sharing violation
        {0x0E, "Permission denied", "Permission denied"},  // lock violation
    };
    for (const Row& r : rows) {
        EXPECT_EQ(failure_message(dos::device_failure({true, r.code, true})), r.disk) << int(r.code);
        EXPECT_EQ(failure_message(dos::device_failure({true, r.code, false})), r.device) << int(r.code);
    }
}

}  // namespace
