/*
 * Turns a failure code into its message by searching a constant table, and singles out the memory
 * failures. Both functions only read constants and allocate nothing, so they still work when
 * memory has run out.
 */
#include "common/failure.h"

namespace common {

namespace {

struct Entry {
    Failure code;
    const char* message;
};

// The search goes by code, so the order here is free. A new Failure needs a row, or it is shown as
// "Unprintable error".
constexpr Entry messages[] = {
    {Failure::illegal_function_call, "Illegal function call"},
    {Failure::out_of_memory, "Out of memory"},
    {Failure::out_of_string_space, "Out of string space"},
    {Failure::device_timeout, "Device timeout"},
    {Failure::device_fault, "Device fault"},
    {Failure::out_of_paper, "Out of paper"},
    {Failure::file_not_found, "File not found"},
    {Failure::device_io_error, "Device I/O error"},
    {Failure::input_past_end_of_file, "Input past end of file"},
    {Failure::too_many_files, "Too many files"},
    {Failure::device_unavailable, "Device unavailable"},
    {Failure::permission_denied, "Permission denied"},
    {Failure::disk_not_ready, "Disk not ready"},
    {Failure::disk_media_error, "Disk-media error"},
    {Failure::path_file_access_error, "Path/File access error"},
    {Failure::path_not_found, "Path not found"},
    {Failure::dos_memory_arena_error, "DOS memory-arena error"},
    {Failure::far_heap_corrupt, "Far heap corrupt"},
};

}  // namespace

const char* failure_message(Failure code) {
    for (const Entry& e : messages)
        if (e.code == code) return e.message;
    return "Unprintable error";
}

// The failure report asks this before it adds the module name and address to the message.
bool is_fatal_memory_failure(Failure code) {
    return code == Failure::dos_memory_arena_error || code == Failure::far_heap_corrupt;
}

}  // namespace common
