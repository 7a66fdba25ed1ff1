// The program started with its own standard streams closed or broken, in a child process
// (streams_child): it ends normally, what it writes never lands in a file it opened, and a
// standard output that nobody reads does not kill it.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/fixtures.h"

extern char** environ;

namespace {

enum class fault { output_closed, error_closed, all_closed, output_unread };

}  // namespace

Q_DECLARE_METATYPE(fault)

class streams_test : public QObject {
    Q_OBJECT

private slots:
    void faulty_streams_data();
    void faulty_streams();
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
    // The child starts as a program started from a shell would: SIGPIPE at its default, which
    // ends the process, whatever this test process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipe_signal, none;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char* arguments[] = {const_cast<char*>(STREAMS_CHILD), const_cast<char*>(file.constData()),
                         const_cast<char*>(report.constData()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, STREAMS_CHILD, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (unread[1] != -1) ::close(unread[1]);
    QCOMPARE(spawned, 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);

    QVERIFY2(!WIFSIGNALED(status), qPrintable(QStringLiteral("killed by signal %1").arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(testing::file_bytes(QString::fromLocal8Bit(file)), QByteArray());
    QVERIFY2(testing::file_bytes(QString::fromLocal8Bit(report)).toInt() > STDERR_FILENO,
             "the file took the place of a standard stream");
}

QTEST_MAIN(streams_test)
#include "streams_test.moc"
