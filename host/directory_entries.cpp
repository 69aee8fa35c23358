/*
 * Holds one directory batch buffer per thread, aligned for dirent64.
 */
#include "host/directory_entries.h"

namespace host::detail {

char* entries_buffer() {
    alignas(dirent64) static thread_local char buffer[entries_buffer_size];
    return buffer;
}

}  // namespace host::detail
