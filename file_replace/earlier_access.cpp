/*
 * Passes one file's ownership, extended attributes and permission bits on to another through open
 * descriptors. The entry point changes owner and group first, then opens the earlier file by name
 * and compares it with the status its caller took, and only after that copies attributes and sets
 * the mode. The helpers report failure through errno, which the entry point pairs with the step
 * that failed. The first failure ends the work, and what was already applied to the replacement
 * stays applied.
 */
#include "file_replace/earlier_access.h"

#include <fcntl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "file_replace/unique_fd.h"

namespace file_replace {
namespace {

using not_kept = access_not_kept::what;

bool is_security_attribute(std::string_view name) { return name.starts_with("security."); }

// The names of `fd`'s extended attributes; nullopt, errno set, when they cannot be read. A
// file system without them has none.
std::optional<std::vector<std::string>> attribute_names(int fd) {
    // The size is asked for first, then the list is read into a buffer of that size. A list that
    // shrank in between is cut to what was read.
    std::vector<char> list;
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) return std::vector<std::string>{};
            return std::nullopt;
        }
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return std::nullopt;  // grew meanwhile: asked again
    }
    std::vector<std::string> names;
    // The list is names packed end to end, each closed by a NUL: "user.a\0user.bc\0" is 15 bytes,
    // so `at` goes 0, 7, 15 and the loop ends.
    for (std::size_t at = 0; at < list.size();) {
        std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// The value's bytes, sized and read like the name list; nullopt leaves errno from the failed call,
// which copy_attributes relies on to tell a vanished attribute from an unreadable one.
std::optional<std::vector<char>> attribute_value(int fd, const std::string& name) {
    std::vector<char> value;
    for (;;) {
        const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;
    }
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& each : names) {
        if (each == name) return true;
    }
    return false;
}

// Makes `replacement`'s extended attributes those of `source`; the errno of the first that
// could not be read or set, else 0.
int copy_attributes(int source, int replacement) {
    const auto names = attribute_names(source);
    if (!names) return errno;
    for (const std::string& name : *names) {
        const auto value = attribute_value(source, name);
        if (!value) {
            if (errno == ENODATA || is_security_attribute(name)) continue;  // gone meanwhile, or not ours to see
            return errno;
        }
        if (fsetxattr(replacement, name.c_str(), value->data(), value->size(), 0) != 0 && !is_security_attribute(name)) {
            return errno;
        }
    }
    // Listed after the copying, so it holds both the copied names and those the replacement was
    // created with; only names the source lacks are removed. Security attributes stay even then.
    const auto fresh = attribute_names(replacement);
    if (!fresh) return errno;
    for (const std::string& name : *fresh) {
        if (is_security_attribute(name) || contains(*names, name)) continue;
        if (fremovexattr(replacement, name.c_str()) != 0 && errno != ENODATA) return errno;
    }
    return 0;
}

}  // namespace

std::optional<access_not_kept> pass_on_access(int folder, const char* name, const struct stat& earlier, int replacement,
                                              const file_system_calls& calls) {
    struct stat fresh {};
    if (fstat(replacement, &fresh) != 0) return access_not_kept{not_kept::owner, errno};
    // An id of -1 tells fchown to leave that one alone. With earlier 1000:50 and fresh 1000:1000
    // the call gets (-1, 50); when both match, no call is made.
    const uid_t owner = earlier.st_uid == fresh.st_uid ? static_cast<uid_t>(-1) : earlier.st_uid;
    const gid_t group = earlier.st_gid == fresh.st_gid ? static_cast<gid_t>(-1) : earlier.st_gid;
    if ((owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1)) &&
        calls.change_owner(replacement, owner, group) != 0) {
        return access_not_kept{not_kept::owner, errno};
    }

    // Not blocking, should a pipe have taken the name meanwhile; its attributes are read only
    // when it is still the file whose status was taken.
    const unique_fd source(openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!source) {
        const int error = errno;
        if (error == EACCES || error == EPERM) return access_not_kept{not_kept::unreadable, error};
        // ELOOP is what O_NOFOLLOW gives when a symbolic link now has the name.
        if (error == ENOENT || error == ELOOP) return access_not_kept{not_kept::changed, 0};
        return access_not_kept{not_kept::attributes, error};
    }
    struct stat now {};
    // Device and inode together identify a file, so a different file under the same name is caught
    // here.
    if (fstat(source.get(), &now) != 0 || now.st_dev != earlier.st_dev || now.st_ino != earlier.st_ino) {
        return access_not_kept{not_kept::changed, 0};
    }
    if (const int error = copy_attributes(source.get(), replacement); error != 0) {
        return access_not_kept{not_kept::attributes, error};
    }
    // The mask drops the file type bits: 0100640 becomes 0640, while set-user, set-group and
    // sticky bits pass through.
    if (calls.change_mode(replacement, earlier.st_mode & 07777) != 0) return access_not_kept{not_kept::mode, errno};
    return std::nullopt;
}

}  // namespace file_replace
