/*
 * Translates errno values into the program's Failure codes, with one switch for opening and one
 * for reading or writing. Neither function looks at errno itself, so the caller has to hand over
 * the value before another call changes it. The defaults differ: an unlisted error counts as a
 * path or access problem when opening, but as a device I/O error afterwards.
 */
#include "host/errors.h"

#include <cerrno>

namespace host {

using common::Failure;

Failure open_failure(int error) {
    switch (error) {
    case ENOENT:
        return Failure::file_not_found;
    case ENOTDIR:
        return Failure::path_not_found;
    case EMFILE:
    case ENFILE:
        return Failure::too_many_files;
    case EWOULDBLOCK:
    case ETXTBSY:
        return Failure::permission_denied;
    case EROFS:
        return Failure::permission_denied;
    case ENXIO:
    case ENODEV:
        return Failure::device_unavailable;
    case EIO:
        return Failure::device_io_error;
    case ENOMEDIUM:
        return Failure::disk_not_ready;
    case EMEDIUMTYPE:
        return Failure::disk_media_error;
    default:
        // EACCES, EISDIR, ELOOP, ENAMETOOLONG and the rest.
        return Failure::path_file_access_error;
    }
}

// EIO needs no case here, as the default already gives device_io_error.
Failure io_failure(int error) {
    switch (error) {
    case EWOULDBLOCK:
        return Failure::permission_denied;
    case ENXIO:
    case ENODEV:
        return Failure::device_unavailable;
    case ENOSPC:
        return Failure::device_fault;
    case ENOMEDIUM:
        return Failure::disk_not_ready;
    case EMEDIUMTYPE:
        return Failure::disk_media_error;
    default:
        return Failure::device_io_error;
    }
}

}  // namespace host
