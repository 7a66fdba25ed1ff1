#include "file_replace/replace_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <string>

#include "file_replace/replace_error.h"
#include "file_replace/system_error.h"

namespace file_replace {
namespace {

// A path split at its last slash: the folder (".", when there is none) and the name.
struct split_path {
    QByteArray folder;
    QByteArray name;
};

split_path split(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

std::optional<QByteArray> read_link(int folder, const char* name) {
    char buffer[PATH_MAX];
    const ssize_t length = readlinkat(folder, name, buffer, sizeof buffer);
    if (length < 0 || length == static_cast<ssize_t>(sizeof buffer)) return std::nullopt;
    return QByteArray(buffer, length);
}

QString joined(const QString& folder, const QByteArray& name) {
    return (folder.endsWith(u'/') ? folder : folder + u'/') + QFile::decodeName(name);
}

// The absolute path that `fd` (a folder) has now, for messages; "." when it has none.
QString shown_path_of(int fd) {
    auto path = read_link(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str());
    if (!path) return QStringLiteral(".");
    // A folder deleted under the program is still named, with this mark after its name.
    if (path->endsWith(" (deleted)")) path->chop(10);
    return QFile::decodeName(*path);
}

class target_resolver {
public:
    explicit target_resolver(const QString& path) : shown_(QDir::cleanPath(QDir::current().absoluteFilePath(path))) {}

    replace_target resolve(const QByteArray& path) {
        const split_path parts = split(path);
        replace_target target = open_folder(AT_FDCWD, parts);
        // From here on the document is named by its folder as the system knows it.
        shown_ = target.shown = joined(target.shown_folder, target.name);
        struct stat found {};
        if (fstatat(target.folder.get(), target.name.constData(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) fail(system_error_reason(errno, target.shown_folder));
            return target;
        }
        if (S_ISDIR(found.st_mode)) fail(system_error_reason(EISDIR, target.shown_folder));
        if (S_ISLNK(found.st_mode)) return follow(std::move(target), found);
        target.earlier = found;
        return target;
    }

private:
    [[noreturn]] void fail(const QString& reason) const {
        throw replace_error(QStringLiteral("no se pudo crear '%1': %2").arg(shown_, reason).toStdString());
    }

    replace_target open_folder(int base, const split_path& parts) {
        if (parts.name.isEmpty()) fail(system_error_reason(EISDIR, QString()));
        unique_fd folder(openat(base, parts.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder) {
            const int error = errno;
            fail(system_error_reason(error, QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(parts.folder)))));
        }
        replace_target target{std::move(folder), parts.name, {}, {}, std::nullopt};
        target.shown_folder = shown_path_of(target.folder.get());
        target.shown = shown_;
        return target;
    }

    // The link at `link.name` (whose own status is `status`), followed when it may be.
    replace_target follow(replace_target link, const struct stat& status) {
        // Another user's link, even the folder owner's, could send this user's save over a
        // file of their own that they never chose.
        if (status.st_uid != geteuid()) fail(QStringLiteral("es un enlace simbólico de otro usuario y, por seguridad, no se sigue"));
        // Where it leads, when that exists: the system resolves every link on the way.
        if (unique_fd lead(openat(link.folder.get(), link.name.constData(), O_PATH | O_CLOEXEC)); lead) {
            struct stat file {};
            if (fstat(lead.get(), &file) != 0 || !S_ISREG(file.st_mode)) refuse_lead();
            const auto real = read_link(AT_FDCWD, ("/proc/self/fd/" + std::to_string(lead.get())).c_str());
            if (!real || !real->startsWith('/')) refuse_lead();
            replace_target target = open_folder(AT_FDCWD, split(*real));
            // Reached again by its path: it must still be the very file the link led to.
            struct stat again {};
            if (fstatat(target.folder.get(), target.name.constData(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
                again.st_dev != file.st_dev || again.st_ino != file.st_ino) {
                refuse_lead();
            }
            target.earlier = file;
            return target;
        } else if (errno != ENOENT) {
            fail(system_error_reason(errno, link.shown_folder));
        }
        // A link to nothing: the document will be made where it points, if that folder exists.
        const auto text = read_link(link.folder.get(), link.name.constData());
        if (!text) refuse_lead();
        const split_path parts = split(*text);
        unique_fd folder(openat(link.folder.get(), parts.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder || parts.name.isEmpty()) fail(QStringLiteral("es un enlace simbólico a una carpeta que no existe"));
        struct stat there {};
        if (fstatat(folder.get(), parts.name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0) refuse_lead();
        replace_target target{std::move(folder), parts.name, shown_, {}, std::nullopt};
        target.shown_folder = shown_path_of(target.folder.get());
        return target;
    }

    [[noreturn]] void refuse_lead() const { fail(QStringLiteral("es un enlace simbólico que no lleva a un documento")); }

    QString shown_;
};

}  // namespace

replace_target resolve_replace_target(const QString& path) { return target_resolver(path).resolve(QFile::encodeName(path)); }

}  // namespace file_replace
