// The program with its own standard streams closed, broken or blocked, or under a file size
// limit, in a child process (streams_child): it ends normally, what it writes never lands in a
// file it opened, a standard output that nobody reads neither kills nor freezes it, and a
// worksheet past the size limit is a failed save.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/standard_streams.h"
#include "support/fixtures.h"

extern char** environ;

namespace {

enum class fault { output_closed, error_closed, all_closed, output_unread };

// Starts streams_child with `arguments` after `actions`, as a program started from a shell
// would be: SIGPIPE at its default, which ends the process, whatever this test process does
// with it. Returns the child's id, or -1.
pid_t spawn_child(const QList<QByteArray>& arguments, const posix_spawn_file_actions_t& actions) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipe_signal, none;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv{const_cast<char*>(STREAMS_CHILD)};
    for (const QByteArray& argument : arguments) argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, STREAMS_CHILD, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? child : -1;
}

// Fills the pipe that `descriptor` writes into until it takes no more; returns how many bytes
// that took. The descriptor is blocking again afterwards.
qsizetype fill_pipe(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    const QByteArray block(4096, 'x');
    qsizetype filled = 0;
    for (ssize_t written; (written = ::write(descriptor, block.constData(), block.size())) > 0;) filled += written;
    ::fcntl(descriptor, F_SETFL, flags);
    return filled;
}

// Reads `size` bytes from `descriptor` (all until its end when -1), waiting at most 10 s for
// each part of them.
QByteArray read_bytes(int descriptor, qsizetype size = -1) {
    QByteArray bytes;
    char part[4096];
    pollfd readable{descriptor, POLLIN, 0};
    while ((size < 0 || bytes.size() < size) && ::poll(&readable, 1, 10000) > 0) {
        const qsizetype wanted = size < 0 ? qsizetype(sizeof part) : std::min<qsizetype>(sizeof part, size - bytes.size());
        const ssize_t got = ::read(descriptor, part, static_cast<std::size_t>(wanted));
        if (got <= 0) break;
        bytes.append(part, got);
    }
    return bytes;
}

// The child's status once it has ended, waiting at most 10 s; nothing when it still runs.
std::optional<int> ended_status(pid_t child) {
    for (int tries = 0; tries < 1000; ++tries) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        QTest::qSleep(10);
    }
    return std::nullopt;
}

}  // namespace

Q_DECLARE_METATYPE(fault)

class streams_test : public QObject {
    Q_OBJECT

private slots:
    void faulty_streams_data();
    void faulty_streams();
    void blocked_output_never_freezes_the_window_data();
    void blocked_output_never_freezes_the_window();
    void file_size_limit_is_a_failed_save();
};

void streams_test::faulty_streams_data() {
    QTest::addColumn<fault>("broken");
    QTest::newRow("standard output closed") << fault::output_closed;
    QTest::newRow("standard error closed") << fault::error_closed;
    QTest::newRow("every standard stream closed") << fault::all_closed;
    QTest::newRow("standard output a pipe nobody reads") << fault::output_unread;
}

void streams_test::faulty_streams() {
    QFETCH(fault, broken);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray file = folder.filePath(QStringLiteral("abierto")).toLocal8Bit();
    const QByteArray report = folder.filePath(QStringLiteral("informe")).toLocal8Bit();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int unread[2] = {-1, -1};
    switch (broken) {
    case fault::output_closed: posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO); break;
    case fault::error_closed: posix_spawn_file_actions_addclose(&actions, STDERR_FILENO); break;
    case fault::all_closed:
        for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            posix_spawn_file_actions_addclose(&actions, descriptor);
        }
        break;
    case fault::output_unread:
        QVERIFY(::pipe2(unread, O_CLOEXEC) == 0);
        ::close(unread[0]);  // nobody will ever read it
        posix_spawn_file_actions_adddup2(&actions, unread[1], STDOUT_FILENO);
        break;
    }
    const pid_t child = spawn_child({"start", file, report}, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (unread[1] != -1) ::close(unread[1]);
    QVERIFY(child != -1);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);

    QVERIFY2(!WIFSIGNALED(status), qPrintable(QStringLiteral("killed by signal %1").arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(testing::file_bytes(QString::fromLocal8Bit(file)), QByteArray());
    QVERIFY2(testing::file_bytes(QString::fromLocal8Bit(report)).toInt() > STDERR_FILENO,
             "the file took the place of a standard stream");
}

void streams_test::blocked_output_never_freezes_the_window_data() {
    QTest::addColumn<bool>("read_at_last");
    QTest::newRow("read at last: the lines that waited arrive in order") << true;
    QTest::newRow("never read: the program still ends") << false;
}

void streams_test::blocked_output_never_freezes_the_window() {
    QFETCH(bool, read_at_last);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString report = folder.filePath(QStringLiteral("vueltas"));

    // Standard output a full pipe, read only when the test says; standard input a pipe whose
    // end tells the child to leave.
    int output[2], input[2];
    QVERIFY(::pipe2(output, O_CLOEXEC) == 0 && ::pipe2(input, O_CLOEXEC) == 0);
    const auto close_ours = qScopeGuard([&] {
        for (const int descriptor : {output[0], input[1]}) ::close(descriptor);
    });
    const qsizetype filled = fill_pipe(output[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    const pid_t child = spawn_child({"held", report.toLocal8Bit()}, actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);  // the child's alone now: its end is the output's end
    QVERIFY(child != -1);
    auto end_child = qScopeGuard([child] {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });

    // Its lines are held by the full pipe, and its timer goes on firing all the same.
    QTRY_VERIFY_WITH_TIMEOUT(testing::file_bytes(report).size() >= 5, 10000);
    // The first line may be out of the queue, in the writer's hands, when the others come.
    QByteArray lines;
    for (int line = 1; line <= app::pending_line_limit; ++line) lines += QStringLiteral("Error: línea %1\n").arg(line).toUtf8();
    if (read_at_last) QCOMPARE(read_bytes(output[0], filled + lines.size()).mid(filled), lines);
    ::close(input[1]);
    input[1] = -1;

    const std::optional<int> status = ended_status(child);
    QVERIFY2(status, "the program did not end");
    end_child.dismiss();
    QVERIFY2(WIFEXITED(*status) && WEXITSTATUS(*status) == 0, qPrintable(QString::number(*status)));
    if (read_at_last) {
        // What went out as the program ended: at most the one line the writer held while the
        // queue was full, any one of the later lines (which of them got the room that line made
        // is the threads' timing); the others were dropped.
        const QByteArray rest = read_bytes(output[0]);
        static const QRegularExpression one_later_line(QStringLiteral("^Error: línea (\\d+)\n$"));
        const QRegularExpressionMatch later = one_later_line.match(QString::fromUtf8(rest));
        QVERIFY2(rest.isEmpty() || (later.hasMatch() && later.captured(1).toInt() > app::pending_line_limit &&
                                    later.captured(1).toInt() <= app::pending_line_limit + 8),
                 rest.constData());
    }
}

void streams_test::file_size_limit_is_a_failed_save() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString document = folder.filePath(QStringLiteral("laberinto.docx"));
    const QByteArray earlier("trabajo de ayer");
    QVERIFY(testing::write_file(document, earlier));

    QProcess child;
    // 64 KiB: the 40 large pages take several times that.
    child.setChildProcessModifier([] {
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    child.start(QStringLiteral(STREAMS_CHILD), {QStringLiteral("save"), document});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QStringList events = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString line = QStringLiteral("line: Error al guardar el documento: no se pudo escribir '%1': "
                                        "el archivo es demasiado grande para el disco").arg(document);
    QCOMPARE(events.value(0), line);
    QCOMPARE(events.value(1), QStringLiteral("popup error: Error | No se pudo escribir '%1': "
                                             "el archivo es demasiado grande para el disco.").arg(document));
    QCOMPARE(events.size(), 2);  // no success, no open request
    QCOMPARE(testing::file_bytes(document), earlier);
}

QTEST_MAIN(streams_test)
#include "streams_test.moc"
