// A durable, atomic replace of one file: a new file is written, flushed to disk with every
// flush checked, and only then given the file's name, so that a failure, a cancel or a crash
// before that leaves the earlier file as it was. The layer knows nothing of what it writes.
//
// How the new file is made and put in place, and when each way is taken:
//
// | strategy                  | taken when                                        | put in place by              |
// |---------------------------|---------------------------------------------------|------------------------------|
// | unnamed file (O_TMPFILE)  | the folder's file system makes unnamed files and  | naming it hidden, one rename |
// |                           | /proc is there to name them through (checked once)|                              |
// | named hidden file         | it does not (some FUSE mounts, no /proc)          | one rename                   |
// | copy in place             | the folder refuses new files, the file may be     | copying it over the file     |
// |                           | written (a scratch file outside the folder first) | from its first byte          |
// | copy in place, from the   | the new file cannot be given the earlier one's    | the same copy                |
// |   folder                  | owner or group (another user's document, a group  |                              |
// |                           | this user is not in), or its attributes cannot be |                              |
// |                           | read                                              |                              |
// | write over after rename   | the folder refuses the rename (EPERM, a sticky    | the same copy, from the file |
// |   is refused              | shared folder) of a file that may be written      | already written beside it    |
//
// Who may read and write the document is kept (file_replace/earlier_access.h): a new file
// replacing a regular file gets its owner and group, its extended attributes and POSIX ACL,
// and its mode, before anything is written. A failure to give it the attributes or the mode
// fails the save, the earlier file untouched (a file system that refuses a mode would
// otherwise leave the document readable by its owner alone). A document where there was none,
// or in the place of something else (a device node, a pipe), gets what any new file there
// gets: 0666 less the umask, or what the folder's default ACL gives where it has one.
//
// Every flush may be waited for off the caller's thread (set_waiting), so that a slow disk
// keeps no window from answering; a flush given up goes on alone, and its file is discarded.
//
// Limits that remain:
// - The copy in place gives up atomicity for the copy itself: a failure or a crash during it
//   (not before) leaves the file damaged, and the failure says so. Once begun it cannot be
//   given up, so its one flush is waited for on the caller's thread.
// - A named hidden file is left behind by a save killed with SIGKILL; on any file system, so is
//   a kill in the moment between naming the file and renaming it.
// - A replace gives the file a new inode: hard links to the earlier file keep the earlier
//   contents, and the name alone leads to the new document.
// - Extended attributes in the security namespace that cannot be set (a SELinux label, file
//   capabilities) are not carried over; the new file has what the system gives it.
// - What is learnt of the earlier file is learnt when the save begins: a change of its
//   permissions during the save is lost.
// - A failed flush of the folder after the rename is reported, but the document is already in
//   place and the earlier one gone by then. That flush is waited for on the caller's thread,
//   and a folder this user may not read (a drop box of mode 0333) cannot be opened to be
//   flushed at all: the new name is then left to the system's own time, and nothing is said.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

#include "file_replace/file_system_calls.h"
#include "file_replace/replace_error.h"
#include "file_replace/replace_target.h"
#include "file_replace/unique_fd.h"

namespace file_replace {

class replacement_file : public QIODevice {
public:
    // Opens the new file for a save of `path`, open for writing. Throws replace_error
    // ("no se pudo crear '…': …", or "no se pudo reemplazar '…': …" when the earlier document
    // is read-only or what it has cannot be given to the new file) when it cannot be made.
    explicit replacement_file(const QString& path, file_system_calls calls = {});
    ~replacement_file() override;  // a file not put in place is discarded

    // The document's absolute path, for messages.
    const QString& shown_path() const { return target_.shown; }

    // Called every few tens of milliseconds while a flush to disk is waited for, which then
    // runs on a thread of its own. May throw to give up: the exception leaves flush_to_disk
    // as it is; during a write (the file goes to disk along the way) the write fails instead
    // and the exception is kept for rethrow_if_given_up. The file is then discarded.
    void set_waiting(std::function<void()> waiting) { waiting_ = std::move(waiting); }
    // Rethrows the exception with which `waiting` gave up during a write, if it did.
    void rethrow_if_given_up() const;

    // Writes out what is held back and waits until the system has the whole file on disk (it
    // has been taking it a few tens of megabytes at a time all along, so the wait is short).
    // Throws replace_error ("no se pudo escribir '…': …", "no se pudo guardar '…': …").
    void flush_to_disk();
    // Gives the file the document's name, replacing the earlier one. Throws replace_error, the
    // earlier document then untouched (but see the header's note on the copy in place); or,
    // when the disk does not confirm the new name, "se guardó '…', pero el disco no confirmó
    // haberlo escrito (…): …", the document then in place.
    void put_in_place();

    bool isSequential() const override { return false; }
    qint64 size() const override { return end_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    enum class kind { unnamed, named, scratch };
    // What is written is held back up to this much and passed to the system in one call: the
    // zip writer's many small writes, and its seeks back over what it has just written, then
    // cost nothing. The copy in place copies in pieces of the same size.
    static constexpr std::size_t held_limit = 64 * 1024;

    bool create_in_folder(bool private_first);
    void remove_hidden_name();  // takes the new file's hidden name, if it has one, off the folder
    void make_scratch_file();
    void keep_earlier_access();
    bool write_out();
    bool write_all(int fd, const char* data, qint64 length, qint64 offset);
    QString write_reason(int error) const;
    void copy_over_document();
    [[noreturn]] void fail(const char* action, int error, const char* note = "") const;
    [[noreturn]] void fail_because(const char* action, const QString& reason) const;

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
    bool scratch_outside_ = false;  // a scratch copy outside the folder: in scratch_place_, or in memory
    QString scratch_place_;
    std::function<void()> waiting_;
    std::exception_ptr given_up_;  // what `waiting_` threw during a write
};

}  // namespace file_replace
