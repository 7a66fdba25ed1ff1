// The system calls of a save, as one value that tests replace to make them fail on purpose.
//
// Each call returns what the system call returns and sets errno as it does; the defaults are
// the system's own. The one check among them, whether an unnamed file can be given a name,
// answers the same all run long.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

#include <functional>

namespace file_replace {

// Whether this process can give an unnamed file a name, which takes /proc/self/fd: without
// /proc (a container, a chroot) a save takes a named hidden file from the start. Checked once.
bool unnamed_files_can_be_named();

struct file_system_calls {
    // Makes the new file in the document's folder (the folder given as a descriptor).
    std::function<int(int folder, const char* name, int flags, mode_t mode)> open_at = [](int folder, const char* name,
                                                                                          int flags, mode_t mode) {
        return ::openat(folder, name, flags, mode);
    };
    std::function<ssize_t(int fd, const void* data, size_t size, off_t offset)> write_at = ::pwrite;
    // Flushes a file's data to disk; may be called on a thread of its own (see set_waiting).
    std::function<int(int fd)> sync = ::fdatasync;
    // Gives the new file, named `from` in the folder, the name `to` in the same folder.
    std::function<int(int folder, const char* from, const char* to)> rename_in = [](int folder, const char* from,
                                                                                  const char* to) {
        return ::renameat(folder, from, folder, to);
    };
    // Flushes the folder (open for reading) to disk, with the new name in it.
    std::function<int(int folder)> sync_folder = ::fsync;
    // Give the new file the earlier document's owner and group, and then its mode.
    std::function<int(int fd, uid_t owner, gid_t group)> change_owner = ::fchown;
    std::function<int(int fd, mode_t mode)> change_mode = ::fchmod;
    std::function<bool()> can_name_unnamed_files = unnamed_files_can_be_named;
};

}  // namespace file_replace
