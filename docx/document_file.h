// The file a save writes its package into, and the one step that puts it in place.
//
// A save writes a new, unnamed file in the document's folder; once the package is complete,
// flush_to_disk makes sure the system has it on disk (a failure there, or at any of the flushes
// made along the way, is a failed save, not a quiet one) and put_in_place gives it the
// document's name in one rename. Until then the
// earlier document is untouched: a failure, a cancel or a crash leaves it as it was.
//
// When the folder refuses new files but the document itself may be written, the user has
// still asked to replace it: the package is then written to a scratch file outside the folder
// and copied over the document at put_in_place. That case gives up atomicity for the copy
// itself: a failure or a crash during it (not before) leaves the document damaged.
//
// Accepted limits: on file systems without unnamed files (some FUSE mounts) the new file has
// a hidden name from the start, and a save killed with SIGKILL leaves it behind; on any file
// system, a kill in the moment between naming the file and renaming it can leave it. A
// replace gives the document a new inode: hard links to the earlier document and its extended
// attributes are not kept (its permissions are).
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <vector>

#include "docx/save_target.h"
#include "docx/unique_fd.h"

namespace docx {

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

class document_file : public QIODevice {
public:
    // Opens the new file for a save of `path`, open for writing. Throws save_error
    // ("no se pudo crear '…': …") when it cannot be made.
    explicit document_file(const QString& path, file_system_calls calls = {});
    ~document_file() override;  // a file not put in place is discarded

    // The document's absolute path, for messages.
    const QString& shown_path() const { return target_.shown; }

    // Writes out what is held back and waits until the system has the whole file on disk (it
    // has been taking it a few tens of megabytes at a time all along, so the wait is short).
    // Throws save_error ("no se pudo guardar '…': …").
    void flush_to_disk();
    // Gives the file the document's name, replacing the earlier one. Throws save_error, the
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

    save_target target_;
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

}  // namespace docx
