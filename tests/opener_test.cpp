// The document opener with stand-in programs: what each outcome reports, the one argument it
// passes, that a request never waits, and that neither the end of the watch nor the end of the
// opener touches the program it started or what that one started.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "app/document_opener.h"
#include "app/standard_streams.h"

namespace {

// A stand-in opener, `sh -c SCRIPT NAME PATH`: in SCRIPT, $0 is NAME and $1 the document.
QStringList shell(const QString& script, const QString& name = QStringLiteral("abridor")) {
    return {QStringLiteral("sh"), QStringLiteral("-c"), script, name};
}

// Whether `pid` is a live process (a zombie has ended).
bool running(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray fields = stat.readAll();
    const qsizetype state = fields.lastIndexOf(')') + 2;  // after the name, which may hold anything
    return state < fields.size() && fields[state] != 'Z' && fields[state] != 'X';
}

// The numbers that a stand-in wrote to `path`, one per word.
QList<pid_t> numbers_in(const QString& path) {
    QFile file(path);
    QList<pid_t> numbers;
    if (!file.open(QIODevice::ReadOnly)) return numbers;
    for (const QByteArray& word : file.readAll().simplified().split(' ')) numbers << word.toInt();
    return numbers;
}

// Writes atomically, so that the test never reads half a file.
const QString write_pids = QStringLiteral(R"(echo %1 > "$0.tmp"; mv "$0.tmp" "$0")");

}  // namespace

class opener_test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QProcess"))); }

    void outcome_data();
    void outcome();
    void passes_one_absolute_path_data();
    void passes_one_absolute_path();
    void reaches_a_document_in_a_folder_not_named_in_text();
    void never_waits_and_never_ends_what_it_started();
    void end_of_watch_leaves_the_opener_running_and_silent();

private:
    QString absolute(const QString& name) const { return QDir::current().absoluteFilePath(name); }
    QTemporaryDir folder_;
};

void opener_test::initTestCase() {
    QVERIFY(folder_.isValid());
    QVERIFY(QDir::setCurrent(folder_.path()));  // the documents' relative names are relative to it
    app::guard_standard_streams();              // as the program starts: SIGPIPE and SIGXFSZ ignored
    QFile plain(folder_.filePath(QStringLiteral("no-ejecutable")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void opener_test::outcome_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("search_path");  // PATH while the opener starts
    QTest::addColumn<QString>("reason");          // for the person; none when it opened
    QTest::addColumn<QString>("detail");          // after "no se pudo abrir '<path>': "; "…" ends a prefix
    const QByteArray path = qgetenv("PATH");
    const QString none = QStringLiteral("ninguna aplicación del escritorio pudo abrirlo");
    const QString cannot_start = QStringLiteral("no se pudo poner en marcha el programa del escritorio que abre documentos");
    QTest::newRow("opened") << shell(QStringLiteral("exit 0")) << path << QString() << QString();
    QTest::newRow("nothing can open it") << shell(QStringLiteral("exit 3")) << path << none
                                         << none + QStringLiteral(" (sh terminó con el código 3)");
    QTest::newRow("killed") << shell(QStringLiteral("kill -KILL $$")) << path << none
                            << none + QStringLiteral(" (sh terminó con el código 9)");
    QTest::newRow("no such program") << QStringList{QStringLiteral("/nonexistent/xdg-open")} << path
                                     << QStringLiteral("el escritorio no tiene instalado el programa que abre documentos")
                                     << QStringLiteral("no se encontró el programa /nonexistent/xdg-open (código 127)");
    QTest::newRow("document gone") << shell(QStringLiteral("exit 2")) << path
                                   << QStringLiteral("el documento ya no estaba en su carpeta")
                                   << QStringLiteral("el programa sh no encontró el documento (código 2)");
    const QString plain = folder_.filePath(QStringLiteral("no-ejecutable"));
    QTest::newRow("not executable") << QStringList{plain} << path << cannot_start
                                    << QStringLiteral("no se pudo ejecutar el programa %1 (código 126)").arg(plain);
    QTest::newRow("nothing starts at all") << app::document_opener::desktop_command() << QByteArray("/nonexistent")
                                           << cannot_start << QStringLiteral("no se pudo iniciar el programa setsid (…");
}

void opener_test::outcome() {
    QFETCH(QStringList, command);
    QFETCH(QByteArray, search_path);
    QFETCH(QString, reason);
    QFETCH(QString, detail);
    app::document_opener opener(nullptr, command);
    QList<worksheet::open_failure> failures;
    const QByteArray earlier_path = qgetenv("PATH");
    qputenv("PATH", search_path);
    opener.open(QStringLiteral("laberinto.docx"), [&failures](const worksheet::open_failure& failure) { failures << failure; });
    qputenv("PATH", earlier_path);
    QVERIFY(failures.isEmpty());  // reported from the event loop, never from inside open()

    QTRY_VERIFY(!opener.watching());
    QCoreApplication::processEvents();  // delivers a report already on its way
    if (reason.isEmpty()) {
        QCOMPARE(failures.size(), 0);
        return;
    }
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0].reason, reason);
    const QString expected = QStringLiteral("no se pudo abrir '%1': ").arg(absolute(QStringLiteral("laberinto.docx"))) + detail;
    if (expected.endsWith(u'…')) {
        QVERIFY2(failures[0].detail.startsWith(expected.chopped(1)), qPrintable(failures[0].detail));
    } else {
        QCOMPARE(failures[0].detail, expected);
    }
}

void opener_test::passes_one_absolute_path_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("laberinto.docx");
    QTest::newRow("spaces, quotes and a dollar") << QStringLiteral("mi ficha 'uno' $HOME \"dos\".docx");
    QTest::newRow("like an option") << QStringLiteral("--help.docx");
}

void opener_test::passes_one_absolute_path() {
    QFETCH(QString, name);
    const QString record = folder_.filePath(QStringLiteral("argumentos"));
    // Its arguments one per line, then the signals it starts with ignored.
    app::document_opener opener(
        nullptr, shell(QStringLiteral(R"(printf '%s\n' "$#" "$@" > "$0.tmp"; grep SigIgn /proc/self/status >> "$0.tmp";)"
                                      R"( mv "$0.tmp" "$0")"),
                       record));
    QFile::remove(record);
    opener.open(name, [](const worksheet::open_failure& failure) { QFAIL(qPrintable(failure.detail)); });
    QTRY_VERIFY(QFile::exists(record));

    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("1"));
    QCOMPARE(lines[1], absolute(name));
    // The program ignores SIGPIPE and SIGXFSZ; the application it opens must not inherit that.
    const qulonglong ignored = lines[2].section(u'\t', 1).toULongLong(nullptr, 16);
    QCOMPARE(ignored & (1ULL << (SIGPIPE - 1)), 0ULL);
    QCOMPARE(ignored & (1ULL << (SIGXFSZ - 1)), 0ULL);
    QTRY_VERIFY(!opener.watching());
}

void opener_test::reaches_a_document_in_a_folder_not_named_in_text() {
    // A working folder named by bytes that are not UTF-8 has no absolute path as text: the
    // opener must still be handed a name that leads to the document.
    const QByteArray folder = QFile::encodeName(folder_.path()) + "/carpeta-\xff";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const int previous = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const auto restore = qScopeGuard([&] {
        QVERIFY(::fchdir(previous) == 0);
        ::close(previous);
        ::unlink((folder + "/laberinto.docx").constData());
        ::unlink((folder + "/visto").constData());
        ::rmdir(folder.constData());
    });
    QVERIFY(::chdir(folder.constData()) == 0);
    QVERIFY(::close(::open("laberinto.docx", O_CREAT | O_WRONLY | O_CLOEXEC, 0644)) == 0);
    app::document_opener opener(nullptr, shell(QStringLiteral(R"(test -f "$1" && echo "$1" > visto)")));
    QStringList failures;
    opener.open(QStringLiteral("laberinto.docx"), [&failures](const worksheet::open_failure& failure) { failures << failure.detail; });
    QTRY_VERIFY(!opener.watching());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY(::access("visto", F_OK) == 0);  // the opener found the document by the name it was given
}

void opener_test::never_waits_and_never_ends_what_it_started() {
    const QString record = folder_.filePath(QStringLiteral("procesos"));
    QList<pid_t> started;
    const auto end_them = qScopeGuard([&started] {
        for (const pid_t pid : std::as_const(started)) ::kill(pid, SIGKILL);
    });
    {
        // An opener that stays for as long as the application it started (here `sleep`) runs.
        app::document_opener opener(nullptr, shell(QStringLiteral("sleep 30 & ") + write_pids.arg("$$ $!") +
                                                       QStringLiteral("; wait"),
                                                   record));
        QStringList failures;
        opener.open(QStringLiteral("laberinto.docx"), [&failures](const worksheet::open_failure& failure) { failures << failure.detail; });
        // open() has returned with the opener running; the event loop goes on meanwhile.
        QTRY_VERIFY(QFile::exists(record));
        started = numbers_in(record);
        QCOMPARE(started.size(), 2);
        QVERIFY(opener.watching());
        QVERIFY(failures.isEmpty());
    }  // the window, and the opener with it, goes while the opener runs
    QTest::qWait(100);  // time for a wrongly sent signal to take effect
    QVERIFY2(running(started[0]), "the opener was ended");
    QVERIFY2(running(started[1]), "the application it opened was ended");
}

void opener_test::end_of_watch_leaves_the_opener_running_and_silent() {
    const QString record = folder_.filePath(QStringLiteral("proceso"));
    // Fails, but only once the test lets it, long after its watch.
    app::document_opener opener(nullptr,
                                shell(write_pids.arg("$$") + QStringLiteral(R"(; while [ ! -e "$0.sigue" ]; do sleep 0.02; done; exit 3)"),
                                      record),
                                std::chrono::milliseconds(300));
    QStringList failures;
    opener.open(QStringLiteral("laberinto.docx"), [&failures](const worksheet::open_failure& failure) { failures << failure.detail; });
    QTRY_VERIFY(QFile::exists(record));
    const pid_t pid = numbers_in(record).value(0);
    const auto end_it = qScopeGuard([pid] { ::kill(pid, SIGKILL); });
    QTRY_VERIFY(!opener.watching());

    QVERIFY2(running(pid), "the end of the watch ended the opener");
    QFile go(record + QStringLiteral(".sigue"));
    QVERIFY(go.open(QIODevice::WriteOnly));
    QTRY_VERIFY(!running(pid));
    QCoreApplication::processEvents();
    QCOMPARE(failures, QStringList());
}

QTEST_MAIN(opener_test)
#include "opener_test.moc"
