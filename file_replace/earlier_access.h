// Who may read and write a replaced document: what the earlier file passes on to its successor.
//
// A replace gives the document a new file, so in a folder shared by a class's teachers the
// new file must be given what the earlier one had, or colleagues lose access: its owner and
// group, then its extended attributes (which carry its POSIX ACL and a desktop's tags), then
// its mode, in that order (a change of owner clears the set-user and set-group bits, and the
// mode has the last word over the ACL's mask). Attributes that a fresh file got and the earlier
// one lacked (the ACL a folder's default ACL gives) are taken off again.
//
// Extended attributes in the security namespace that cannot be set are skipped: a SELinux or
// Smack label is the policy's to give the new file, and a file capability or an integrity
// record means nothing on a document and needs a privilege that a save should not ask for.
#pragma once

#include <sys/stat.h>

#include <optional>

#include "file_replace/file_system_calls.h"

namespace file_replace {

// Why the new file could not be given what the earlier one had.
struct access_not_kept {
    enum class what {
        owner,       // its owner or group: only the earlier file itself, written over, keeps them
        unreadable,  // the earlier file's attributes cannot be read: likewise
        changed,     // another file has taken the document's name meanwhile
        attributes,  // an extended attribute (the ACL among them) could not be set
        mode,
    };
    what part;
    int error;  // errno of the failed call; 0 for `changed`
};

// Gives `replacement` (a new file, open for writing) what the regular file `name` in `folder`,
// whose status was `earlier`, has; nothing is said when all of it is kept.
std::optional<access_not_kept> pass_on_access(int folder, const char* name, const struct stat& earlier, int replacement,
                                              const file_system_calls& calls);

}  // namespace file_replace
