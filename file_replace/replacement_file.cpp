#include "file_replace/replacement_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "file_replace/disk_wait.h"
#include "file_replace/earlier_access.h"
#include "file_replace/replace_error.h"
#include "file_replace/system_error.h"

namespace file_replace {
namespace {

// Measured on a virtual disk: a flush of 32 MiB waits about 30 ms, one of 800 MiB about 0.7 s.
constexpr qint64 sync_interval = 32 << 20;

// A name beside the document that is hidden and no one else's, within the longest name a
// folder takes.
QByteArray hidden_name_for(const QByteArray& name) {
    return '.' + name.left(200) + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Closing the last descriptor of a file with no name gives its space back, about half a second
// a gigabyte: a long one is closed on a thread of its own, which shares nothing else, so that
// the window need not wait for that.
void close_aside(unique_fd file, qint64 size) noexcept {
    if (size <= (64 << 20)) return;
    try {
        std::thread([fd = std::move(file)] {}).detach();
    } catch (...) {
        // No thread to be had: the descriptor, still here, is closed the slow way.
    }
}

// The reason of a refused change of a file's permissions or attributes: the folder's own
// words for EPERM and EACCES would blame the folder.
QString refusal_reason(int error, const QString& folder) {
    if (error == EPERM || error == EACCES) return QStringLiteral("el sistema no lo permite");
    return system_error_reason(error, folder);
}

}  // namespace

bool unnamed_files_can_be_named() {
    // As Qt's own unnamed temporary files do: the name is given through /proc/self/fd.
    static const bool proc_mounted = [] {
        struct statfs proc {};
        return statfs("/proc/self/fd", &proc) == 0 && proc.f_type == PROC_SUPER_MAGIC;
    }();
    return proc_mounted;
}

replacement_file::replacement_file(const QString& path, file_system_calls calls)
    : target_(resolve_replace_target(path)), calls_(std::move(calls)) {
    // A document the user has made read-only is not theirs to replace from here.
    if (target_.earlier && faccessat(target_.folder.get(), target_.name.constData(), W_OK, AT_EACCESS) != 0 &&
        errno == EACCES) {
        fail_because("reemplazar", QStringLiteral("el documento está protegido contra escritura"));
    }
    // Only a regular file passes on who may read and write it: in the place of a device node or
    // a pipe the document is a new file like any other.
    const bool passes_access = target_.earlier && S_ISREG(target_.earlier->st_mode);
    if (!create_in_folder(passes_access)) {
        int error = errno;
        // A folder deleted under the program still opens, and refuses new files in odd ways.
        struct stat folder {};
        const bool folder_gone = fstat(target_.folder.get(), &folder) == 0 && folder.st_nlink == 0;
        if (folder_gone) error = ENOENT;
        // The folder refuses new files, but the document there may be written: the user asked
        // to replace it, so it is copied over once complete.
        if (error == EACCES && passes_access) make_scratch_file();
        if (!file_ && error == ENOENT && !folder_gone) {
            // The folder is there, but its file system makes no files in it (like /proc).
            fail_because("crear", QStringLiteral("la carpeta '%1' no admite archivos nuevos").arg(target_.shown_folder));
        }
        if (!file_) fail("crear", error);
    }
    try {
        if (passes_access && kind_ != kind::scratch) keep_earlier_access();
    } catch (...) {
        // No destructor runs for a constructor that throws: the named file goes here.
        remove_hidden_name();
        throw;
    }
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

replacement_file::~replacement_file() {
    remove_hidden_name();
    // Unless it became the document, the file has no name now: closing it frees its space.
    if (!became_document_) close_aside(std::move(file_), end_);
}

void replacement_file::remove_hidden_name() {
    if (!hidden_name_.isEmpty()) unlinkat(target_.folder.get(), hidden_name_.constData(), 0);
    hidden_name_.clear();
}

bool replacement_file::create_in_folder(bool private_first) {
    if (calls_.can_name_unnamed_files()) {
        // Read and write: should the folder refuse the rename, the file is copied over the
        // document. Made as any new file there is, under the umask and the folder's default ACL.
        file_.reset(calls_.open_at(target_.folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
        if (file_) return true;
        if (errno != EOPNOTSUPP && errno != EISDIR) return false;
    }
    // Named from the start. One that takes on an earlier document's access is this user's
    // alone until it has it; a new document's is made as any new file there is.
    kind_ = kind::named;
    for (int attempt = 0; attempt < 16; ++attempt) {
        hidden_name_ = hidden_name_for(target_.name);
        file_.reset(calls_.open_at(target_.folder.get(), hidden_name_.constData(),
                                   O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, private_first ? 0600 : 0666));
        if (file_) return true;
        if (errno != EEXIST) break;
    }
    hidden_name_.clear();
    return false;
}

void replacement_file::keep_earlier_access() {
    const auto not_kept = pass_on_access(target_.folder.get(), target_.name.constData(), *target_.earlier, file_.get(), calls_);
    if (!not_kept) return;
    using what = access_not_kept::what;
    switch (not_kept->part) {
        case what::owner:
        case what::unreadable:
            // Only the earlier file itself keeps what this one cannot be given: it is written
            // over once this one is complete, as in a folder that refuses new files.
            remove_hidden_name();
            kind_ = kind::scratch;
            return;
        case what::changed: fail_because("reemplazar", QStringLiteral("el documento ha cambiado mientras se guardaba"));
        case what::attributes:
            fail_because("reemplazar", QStringLiteral("no se pudieron conservar los permisos de acceso ni las etiquetas del "
                                                      "documento anterior: %1")
                                           .arg(refusal_reason(not_kept->error, target_.shown_folder)));
        case what::mode:
            fail_because("reemplazar", QStringLiteral("no se pudieron conservar los permisos del documento anterior: %1")
                                           .arg(refusal_reason(not_kept->error, target_.shown_folder)));
    }
}

qint64 replacement_file::writeData(const char* data, qint64 length) {
    if (given_up_) return -1;
    const qint64 at = pos();
    if (at < held_at_ || at > held_at_ + static_cast<qint64>(held_.size())) {
        if (!write_out()) return -1;
        held_at_ = at;
    }
    const auto offset = static_cast<std::size_t>(at - held_at_);
    if (offset + static_cast<std::size_t>(length) > held_.size()) held_.resize(offset + static_cast<std::size_t>(length));
    std::memcpy(held_.data() + offset, data, static_cast<std::size_t>(length));
    end_ = std::max(end_, at + length);
    if (held_.size() >= held_limit && !write_out()) return -1;
    return length;
}

bool replacement_file::write_out() {
    if (held_.empty()) return true;
    if (!write_all(file_.get(), held_.data(), static_cast<qint64>(held_.size()), held_at_)) return false;
    written_since_sync_ += static_cast<qint64>(held_.size());
    held_at_ += static_cast<qint64>(held_.size());
    held_.resize(0);  // keeps its capacity for the next bytes
    // The disk takes the file a part at a time as it is written: waiting for the whole of a
    // long document at the end would keep the user waiting for as long as the disk needs.
    if (written_since_sync_ >= sync_interval && kind_ != kind::scratch) {
        written_since_sync_ = 0;
        int result = 0;
        try {
            result = flush_while_waiting(calls_.sync, file_.get(), waiting_);
        } catch (...) {
            // Called from the zip writer, which must not be thrown through: the write fails, and
            // the save hears why from rethrow_if_given_up.
            given_up_ = std::current_exception();
            setErrorString(QStringLiteral("cancelado"));
            errno = ECANCELED;
            return false;
        }
        if (result != 0) {
            const int error = errno;
            setErrorString(system_error_reason(error, target_.shown_folder));
            errno = error;
            return false;
        }
    }
    return true;
}

bool replacement_file::write_all(int fd, const char* data, qint64 length, qint64 offset) {
    while (length > 0) {
        const ssize_t written = calls_.write_at(fd, data, static_cast<size_t>(length), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            setErrorString(fd == file_.get() ? write_reason(error) : system_error_reason(error, target_.shown_folder));
            errno = error;
            return false;
        }
        data += written;
        length -= written;
        offset += written;
    }
    return true;
}

void replacement_file::rethrow_if_given_up() const {
    if (given_up_) std::rethrow_exception(given_up_);
}

void replacement_file::flush_to_disk() {
    if (!write_out()) {
        rethrow_if_given_up();
        fail_because("escribir", errorString());
    }
    // A scratch copy reaches the disk only as the document, once copied over it.
    if (kind_ != kind::scratch && flush_while_waiting(calls_.sync, file_.get(), waiting_) != 0) fail("guardar", errno);
}

void replacement_file::put_in_place() {
    if (kind_ == kind::scratch) {
        copy_over_document();
        return;  // nothing in the folder has changed
    }
    if (kind_ == kind::unnamed) {
        // Named first beside the document, so that one rename replaces it.
        const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
        for (int attempt = 0; hidden_name_.isEmpty() && attempt < 16; ++attempt) {
            const QByteArray name = hidden_name_for(target_.name);
            if (linkat(AT_FDCWD, self.c_str(), target_.folder.get(), name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                hidden_name_ = name;
            } else if (errno != EEXIST) {
                fail("guardar", errno);
            }
        }
        if (hidden_name_.isEmpty()) fail("guardar", EEXIST);
    }
    if (calls_.rename_in(target_.folder.get(), hidden_name_.constData(), target_.name.constData()) != 0) {
        const int error = errno;
        // A shared folder that keeps others from replacing a document which they may write:
        // the user asked to replace it, so it is written over instead.
        if (error != EPERM || !target_.earlier || !S_ISREG(target_.earlier->st_mode)) fail("guardar", error);
        remove_hidden_name();
        copy_over_document();
        return;
    }
    hidden_name_.clear();
    became_document_ = true;
    // The rename itself on disk. A file system that cannot flush a folder says EINVAL and
    // keeps its own promises; any other failure leaves the new name at the mercy of a power cut.
    if (const unique_fd folder(openat(target_.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder) {
        if (calls_.sync_folder(folder.get()) != 0 && errno != EINVAL) {
            throw replace_error(QStringLiteral("se guardó '%1', pero el disco no confirmó haberlo escrito (%2): podría "
                                               "perderse si se corta la corriente")
                                    .arg(target_.shown, system_error_reason(errno, target_.shown_folder))
                                    .toStdString());
        }
    }
}

void replacement_file::fail(const char* action, int error, const char* note) const {
    fail_because(action, system_error_reason(error, target_.shown_folder) + QString::fromUtf8(note));
}

void replacement_file::fail_because(const char* action, const QString& reason) const {
    throw replace_error(
        QStringLiteral("no se pudo %1 '%2': %3").arg(QString::fromUtf8(action), target_.shown, reason).toStdString());
}

}  // namespace file_replace
