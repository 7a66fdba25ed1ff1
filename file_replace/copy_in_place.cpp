// The copy in place: the new file, written first where the folder's refusals do not reach,
// copied over the document from its first byte once complete.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "file_replace/replacement_file.h"
#include "file_replace/system_error.h"

namespace file_replace {

void replacement_file::make_scratch_file() {
    // Outside the folder: in the temporary folder when it takes unnamed files, else in memory;
    // nothing is left behind either way.
    const QString temporary = QDir::tempPath();
    file_.reset(::open(QFile::encodeName(temporary).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    scratch_place_ = temporary;
    if (!file_) {
        file_.reset(memfd_create("laberinto", MFD_CLOEXEC));
        scratch_place_.clear();
    }
    kind_ = kind::scratch;
    scratch_outside_ = true;
}

QString replacement_file::write_reason(int error) const {
    // A scratch copy outside the folder fills another disk than the document's, or memory.
    if (scratch_outside_ && (error == ENOSPC || error == EDQUOT || error == ENOMEM)) {
        if (scratch_place_.isEmpty()) return system_error_reason(ENOMEM, target_.shown_folder);
        return QStringLiteral("no queda espacio en el disco de la carpeta temporal '%1'").arg(scratch_place_);
    }
    return system_error_reason(error, target_.shown_folder);
}

void replacement_file::copy_over_document() {
    // Not blocking, should a pipe have taken the document's name meanwhile; and the same file
    // as when the save began, or nothing is written.
    const unique_fd document(
        openat(target_.folder.get(), target_.name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
    if (!document && (errno == EACCES || errno == EPERM)) {
        fail_because("guardar", QStringLiteral("no hay permiso para escribir en el documento"));
    }
    if (!document) fail("guardar", errno);
    struct stat now {};
    if (fstat(document.get(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != target_.earlier->st_dev ||
        now.st_ino != target_.earlier->st_ino) {
        fail_because("guardar", QStringLiteral("el documento ha cambiado mientras se guardaba"));
    }
    // Refused at once, the document untouched, when the disk cannot hold what the copy adds.
    struct statvfs disk {};
    const qint64 growth = end_ - static_cast<qint64>(target_.earlier->st_size);
    if (growth > 0 && fstatvfs(document.get(), &disk) == 0 &&
        static_cast<unsigned long long>(growth) > static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize) {
        fail("guardar", ENOSPC);
    }
    // From the first byte copied the earlier document is gone, and a failure must say so.
    const auto damaged = [this](int error) { fail("guardar", error, "; el documento puede haber quedado incompleto"); };
    std::vector<char> chunk(held_limit);
    for (qint64 offset = 0; offset < end_;) {
        const ssize_t got = pread(file_.get(), chunk.data(), std::min<qint64>(static_cast<qint64>(chunk.size()), end_ - offset), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) damaged(got < 0 ? errno : EIO);
        if (!write_all(document.get(), chunk.data(), got, offset)) damaged(errno);
        offset += got;
    }
    // The copy cannot be given up once begun, so its flush is waited for here and now.
    if (ftruncate(document.get(), end_) != 0 || calls_.sync(document.get()) != 0) damaged(errno);
}

}  // namespace file_replace
