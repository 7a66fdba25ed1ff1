// What the tests of where a save writes share: a small document, the way the new file is made,
// the failure of a save (made by this process, or by a child process set up as another user or
// without /proc), a system call's refusal, whether a file holds the new document, and a small
// file system of a test's own.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QMetaType>
#include <QProcess>
#include <QString>

#include <cerrno>
#include <exception>
#include <functional>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/save_with_calls.h"
#include "support/package_reader.h"

namespace testing {

// A document of one heading, "Nuevo".
inline docx::document_content small_content() {
    docx::document_content content;
    content.write_body = [](docx::body_writer& body) { body.heading(QStringLiteral("Nuevo"), {}); };
    return content;
}

// The two ways of making the new file in the document's folder, for tables of cases.
enum class strategy { unnamed, named };

// Calls that make a save take the given strategy.
inline file_replace::file_system_calls calls_for(strategy taken) {
    file_replace::file_system_calls calls;
    if (taken == strategy::named) calls.can_name_unnamed_files = [] { return false; };
    return calls;
}

// The reason of a failed save of `path`, or an empty text when it was saved.
inline QString save_failure(const QString& path, const file_replace::file_system_calls& calls = {},
                            const docx::document_content& content = small_content()) {
    try {
        docx::save_document(path, content, calls);
        return {};
    } catch (const std::exception& failure) {
        return QString::fromStdString(failure.what());
    }
}

// What `work` says, run in a child process once `enter` has set the child up (switched user,
// hidden /proc, ...); `refused` when `enter` returns false, and a note in parentheses when the
// child did not finish.
inline QString in_child(const std::function<bool()>& enter, const std::function<QString()>& work, const QString& refused) {
    int channel[2];
    if (pipe(channel) != 0) return QStringLiteral("(no pipe to the child)");
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const QByteArray said = (enter() ? work() : refused).toUtf8();
        const bool told = write(channel[1], said.constData(), static_cast<size_t>(said.size())) == said.size();
        _exit(told ? 0 : 1);
    }
    close(channel[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return QStringLiteral("(the child did not finish)");
    }
    return QString::fromUtf8(said);
}

// save_failure(path) made by a child process running as `user` (the test must be root): what
// that user's own save would say.
inline QString save_failure_as(uid_t user, const QString& path) {
    const auto become = [user] {
        return setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 && setresuid(user, user, user) == 0;
    };
    return in_child(become, [&path] { return save_failure(path); }, QStringLiteral("(the child could not switch user)"));
}

// Whether the file at `path` is a package holding small_content().
inline bool holds_new_document(const QString& path) {
    const auto package = testing::read_package(path);
    return package && testing::read_body(*package).paragraphs.front().text == QStringLiteral("Nuevo");
}

// A small file system of its own at `mount_point` (as root, where the machine allows it),
// unmounted again at the end of the test.
struct scoped_tmpfs {
    scoped_tmpfs(const QString& mount_point, const QString& options) : point(mount_point) {
        if (geteuid() != 0 || !QDir().mkpath(point)) return;
        mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", options, "tmpfs", point}) == 0;
    }
    ~scoped_tmpfs() {
        if (mounted) QProcess::execute(QStringLiteral("umount"), {point});
    }
    scoped_tmpfs(const scoped_tmpfs&) = delete;
    scoped_tmpfs& operator=(const scoped_tmpfs&) = delete;
    QString point;
    bool mounted = false;
};

// Fails as a system call does, with `error`: for the calls a test replaces.
inline int refuse(int error) {
    errno = error;
    return -1;
}

// What a test's earlier document holds.
inline const QByteArray earlier("trabajo de ayer");

}  // namespace testing

Q_DECLARE_METATYPE(testing::strategy)
