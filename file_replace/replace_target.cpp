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

// The text of the link `name` in `folder`; with an empty name, of the link that `folder` holds open.
std::optional<QByteArray> read_link(int folder, const char* name) {
    char buffer[PATH_MAX];
    const ssize_t length = readlinkat(folder, name, buffer, sizeof buffer);
    if (length < 0 || length == static_cast<ssize_t>(sizeof buffer)) return std::nullopt;
    return QByteArray(buffer, length);
}

QString joined(const QString& folder, const QByteArray& name) {
    return (folder.endsWith(u'/') ? folder : folder + u'/') + QFile::decodeName(name);
}

// The absolute path that `fd` (a folder) has now, for messages; `fallback` when the system
// cannot say (no /proc).
QString shown_path_of(int fd, const QString& fallback) {
    auto path = read_link(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str());
    if (!path || !path->startsWith('/')) return fallback;
    // A folder deleted under the program is still named, with this mark after its name.
    if (path->endsWith(" (deleted)")) path->chop(10);
    return QFile::decodeName(*path);
}

// `folder` (a path as the file system spells it) as an absolute path from `base`, for messages.
QString shown_from(const QString& base, const QByteArray& folder) {
    return QDir::cleanPath(QDir(base).absoluteFilePath(QFile::decodeName(folder)));
}

// As many links in a row as the system itself follows.
constexpr int most_links = 40;

class target_resolver {
public:
    explicit target_resolver(const QString& path) : shown_(QDir::cleanPath(QDir::current().absoluteFilePath(path))) {}

    replace_target resolve(const QByteArray& path) {
        const split_path parts = split(path);
        if (parts.name.isEmpty()) fail(system_error_reason(EISDIR, QString()));
        unique_fd folder(openat(AT_FDCWD, parts.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const int error = errno;
        const QString folder_shown = shown_from(QDir::currentPath(), parts.folder);
        if (!folder) fail(system_error_reason(error, folder_shown));
        replace_target target{std::move(folder), parts.name, {}, {}, std::nullopt};
        target.shown_folder = shown_path_of(target.folder.get(), folder_shown);
        // From here on the document is named by its folder as the system knows it.
        shown_ = target.shown = joined(target.shown_folder, target.name);
        struct stat found {};
        if (fstatat(target.folder.get(), target.name.constData(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) fail(system_error_reason(errno, target.shown_folder));
            return target;
        }
        if (S_ISDIR(found.st_mode)) fail(system_error_reason(EISDIR, target.shown_folder));
        if (S_ISLNK(found.st_mode)) return follow(std::move(target));
        target.earlier = found;
        return target;
    }

private:
    [[noreturn]] void fail(const QString& reason) const {
        throw replace_error(QStringLiteral("no se pudo crear '%1': %2").arg(shown_, reason).toStdString());
    }

    // The link at `link.name` followed one link at a time, each read and checked here rather
    // than resolved by the system: every link on the way must be this user's own, and where the
    // last one leads is found without /proc. Messages go on naming the link itself.
    replace_target follow(replace_target link) {
        for (int followed = 0;; ++followed) {
            // The owner checked and the text read are those of one link, held open: by name, the
            // folder's owner could put a link of their own in its place between the two.
            const unique_fd held(openat(link.folder.get(), link.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat status {};
            if ((!held || fstat(held.get(), &status) != 0) && errno != ENOENT) fail(system_error_reason(errno, link.shown_folder));
            if (!S_ISLNK(status.st_mode)) refuse_lead();  // gone, or no longer a link: changed meanwhile
            // Another user's link, even the folder owner's, could send this user's save over a
            // file they never chose.
            if (status.st_uid != geteuid()) fail(QStringLiteral("es un enlace simbólico de otro usuario y, por seguridad, no se sigue"));
            if (followed == most_links) fail(system_error_reason(ELOOP, link.shown_folder));
            const auto text = read_link(held.get(), "");
            if (!text || text->isEmpty()) refuse_lead();
            const split_path parts = split(*text);
            if (parts.name.isEmpty()) refuse_lead();  // "carpeta/": a folder
            // The folders on the way are the system's to resolve, as for any path the user gives.
            unique_fd folder(openat(link.folder.get(), parts.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            const int error = errno;
            const QString folder_shown = shown_from(link.shown_folder, parts.folder);
            if (!folder && error == ENOENT) fail(QStringLiteral("es un enlace simbólico a una carpeta que no existe"));
            if (!folder) fail(system_error_reason(error, folder_shown));  // one closed to this user, say
            replace_target next{std::move(folder), parts.name, shown_, {}, std::nullopt};
            next.shown_folder = shown_path_of(next.folder.get(), folder_shown);
            struct stat found {};
            if (fstatat(next.folder.get(), next.name.constData(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
                // A link to nothing: the document will be made where it points.
                if (errno == ENOENT) return next;
                fail(system_error_reason(errno, next.shown_folder));
            }
            if (S_ISLNK(found.st_mode)) {
                link = std::move(next);
                continue;
            }
            if (!S_ISREG(found.st_mode)) refuse_lead();
            next.earlier = found;
            return next;
        }
    }

    [[noreturn]] void refuse_lead() const { fail(QStringLiteral("es un enlace simbólico que no lleva a un documento")); }

    QString shown_;
};

}  // namespace

replace_target resolve_replace_target(const QString& path) { return target_resolver(path).resolve(QFile::encodeName(path)); }

}  // namespace file_replace
