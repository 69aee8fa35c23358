// Failure codes and the one way out: a failure never returns.
#pragma once

#include <cstdint>

#include "common/site.h"

namespace common {

enum class Failure : std::uint8_t {
    illegal_function_call = 5,
    out_of_memory = 7,
    out_of_string_space = 14,
    device_timeout = 24,
    device_fault = 25,
    out_of_paper = 27,
    file_not_found = 53,
    device_io_error = 57,
    input_past_end_of_file = 62,
    too_many_files = 67,
    device_unavailable = 68,
    permission_denied = 70,
    disk_not_ready = 71,
    disk_media_error = 72,
    path_file_access_error = 75,
    path_not_found = 76,

    // The memory-block failures are reported without the module part.
    dos_memory_arena_error = 250,
    far_heap_corrupt = 251,
};

// The message shown for a code; "Unprintable error" when it has none.
const char* failure_message(Failure code);

// True for the failures whose report leaves out module and address.
bool is_fatal_memory_failure(Failure code);

// Abandons the running statement: the failure report, then exit status 255.
[[noreturn]] void fail(Failure code, Site site = Site::here());

}  // namespace common
