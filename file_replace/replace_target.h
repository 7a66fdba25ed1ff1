// Where a save of a path goes, settled before anything is written.
//
// The document's folder is opened once, and every later call names the document by its bare
// name in that folder: a folder whose path is not valid text, or that was renamed or deleted
// meanwhile, is still the folder the user started in. A symbolic link at the document's name
// is followed one link at a time, and only when it and every further link it leads to belong
// to the user the program runs as (whoever owns the folder), each checked and read through one
// descriptor; the folders named in a link's text are the system's to resolve, as in any path
// the user gives. The last must lead to a regular file, or to a name that does not exist in an
// existing folder, which then becomes the document's folder and name. Anything else is
// refused, with nothing written. Folders are named for messages as the system knows them now
// (through /proc), or, where /proc is missing, from the path the user gave and the links' text.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

#include <optional>

#include "file_replace/unique_fd.h"

namespace file_replace {

struct replace_target {
    unique_fd folder;                  // the document's folder (O_PATH)
    QByteArray name;                   // the document's name in it, as the file system spells it
    QString shown;                     // the document's absolute path as the user named it
                                       // (a followed link's own), for messages
    QString shown_folder;              // the folder's absolute path, for messages
    std::optional<struct stat> earlier;  // the document there now, when there is one
};

// Settles where a save of `path` (absolute, or relative to the working folder) goes. Throws
// replace_error ("no se pudo crear '<absolute path>': <reason>") when the folder cannot be
// opened, the name is a folder, or a link there may not be followed.
replace_target resolve_replace_target(const QString& path);

}  // namespace file_replace
