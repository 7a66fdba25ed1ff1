// A durable, atomic replace of one file: a new file is written, flushed to disk with every
// flush checked, and only then given the file's name, so that a failure, a cancel or a crash
// before that leaves the earlier file as it was. The layer knows nothing of what it writes.
//
// How the new file is made and put in place, and when each way is taken:
//
// | strategy                  | taken when                                        | put in place by              |
// |---------------------------|---------------------------------------------------|------------------------------|
// | unnamed file (O_TMPFILE)  | the folder's file system makes unnamed files      | naming it hidden, one rename |
// | named hidden file         | it does not (some FUSE mounts, no /proc)          | one rename                   |
// | copy in place             | the folder refuses new files, the file may be     | copying it over the file     |
// |                           | written (a scratch file outside the folder first) | from its first byte          |
// | write over after rename   | the folder refuses the rename (EPERM, a sticky    | the same copy, from the file |
// |   is refused              | shared folder) of a file that may be written      | already written beside it    |
//
// The copy in place gives up atomicity for the copy itself: a failure or a crash during it
// (not before) leaves the file damaged, and the failure says so.
//
// Accepted limits: a named hidden file is left behind by a save killed with SIGKILL; on any
// file system, so is a kill in the moment between naming the file and renaming it. A replace
// gives the file a new inode: hard links to the earlier file and its extended attributes are
// not kept (its permissions are).
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <vector>

#include "file_replace/replace_error.h"
#include "file_replace/replace_target.h"
#include "file_replace/unique_fd.h"

namespace file_replace {

// The system calls of a save that tests replace to make them fail on purpose. Each returns
// what the system call returns and sets errno as it does.
struct file_system_calls {
    // Makes the new file in the document's folder (the folder given as a descriptor).
    std::function<int(int folder, const char* name, int flags, mode_t mode)> open_at = [](int folder, const char* name,
                                                                                          int flags, mode_t mode) {
        return ::openat(folder, name, flags, mode);
    };
    std::function<ssize_t(int fd, const void* data, size_t size, off_t offset)> write_at = ::pwrite;
    std::function<int(int fd)> sync = ::fdatasync;
    // Gives the new file, named `from` in the folder, the name `to` in the same folder.
    std::function<int(int folder, const char* from, const char* to)> rename_in = [](int folder, const char* from,
                                                                                  const char* to) {
        return ::renameat(folder, from, folder, to);
    };
};

class replacement_file : public QIODevice {
public:
    // Opens the new file for a save of `path`, open for writing. Throws replace_error
    // ("no se pudo crear '…': …") when it cannot be made.
    explicit replacement_file(const QString& path, file_system_calls calls = {});
    ~replacement_file() override;  // a file not put in place is discarded

    // The document's absolute path, for messages.
    const QString& shown_path() const { return target_.shown; }

    // Writes out what is held back and waits until the system has the whole file on disk (it
    // has been taking it a few tens of megabytes at a time all along, so the wait is short).
    // Throws replace_error ("no se pudo guardar '…': …").
    void flush_to_disk();
    // Gives the file the document's name, replacing the earlier one. Throws replace_error, the
    // earlier document then untouched (but see the header's note on the copy in place).
    void put_in_place();

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    enum class kind { unnamed, named, scratch };

    bool create_in_folder();
    bool write_out();
    bool write_all(int fd, const char* data, qint64 length, qint64 offset);
    void copy_over_document();
    [[noreturn]] void fail(const char* action, int error, const char* note = "") const;

    replace_target target_;
    file_system_calls calls_;
    unique_fd file_;
    kind kind_ = kind::unnamed;
    QByteArray hidden_name_;  // the new file's name in the folder while it is not in place
    std::vector<char> held_;  // written but not yet passed to the system, from held_at_
    qint64 held_at_ = 0;
    qint64 end_ = 0;
    qint64 written_since_sync_ = 0;
    bool became_document_ = false;  // renamed into the document's place
};

}  // namespace file_replace
