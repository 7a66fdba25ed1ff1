// Who may read and write a replaced document: its owner, group, mode, POSIX ACL and extended
// attributes pass to the new file; where the owner cannot, the document is written over; a
// new document, or one in the place of a device node or a pipe, gets what any new file gets;
// and a refused change of mode fails the save with the earlier document kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "support/fixtures.h"
#include "support/save_fixtures.h"

using testing::calls_for;
using testing::earlier;
using testing::holds_new_document;
using testing::save_failure;
using testing::strategy;

namespace {

QByteArray bytes_of(const QString& path) { return QFile::encodeName(path); }

// Runs a tool of the acl package; false when it fails (a file system without ACLs).
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString acl_of(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("getfacl"), {"--omit-header", "--numeric", "--absolute-names", path});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Everything about a file that says who may read and write it, and the desktop's tags, as text.
QString access_of(const QString& path) {
    struct stat status {};
    if (lstat(bytes_of(path).constData(), &status) != 0) return QStringLiteral("missing");
    QString text = QStringLiteral("mode %1 owner %2:%3\n").arg(status.st_mode & 07777, 0, 8).arg(status.st_uid).arg(status.st_gid);
    text += acl_of(path);
    char names[4096];
    const ssize_t length = llistxattr(bytes_of(path).constData(), names, sizeof names);
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(strlen(names + at)) + 1) {
        const QByteArray name(names + at);
        if (!name.startsWith("user.")) continue;
        char value[256];
        const ssize_t size = lgetxattr(bytes_of(path).constData(), name.constData(), value, sizeof value);
        text += QStringLiteral("%1=%2\n").arg(QString::fromLatin1(name), QString::fromUtf8(value, size < 0 ? 0 : size));
    }
    return text;
}

ino_t inode_of(const QString& path) {
    struct stat status {};
    return stat(bytes_of(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The umask of the test process for as long as it lives.
struct scoped_umask {
    explicit scoped_umask(mode_t mask) : previous(umask(mask)) {}
    ~scoped_umask() { umask(previous); }
    mode_t previous;
};

}  // namespace

class replace_access_test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void what_the_earlier_document_had_is_kept_data();
    void what_the_earlier_document_had_is_kept();
    void an_owner_not_kept_writes_over_the_document_data();
    void an_owner_not_kept_writes_over_the_document();
    void a_refused_mode_fails_the_save_data();
    void a_refused_mode_fails_the_save();
    void a_new_document_gets_what_any_new_file_gets_data();
    void a_new_document_gets_what_any_new_file_gets();

private:
    QString path(const QString& name = QStringLiteral("laberinto.docx")) const { return folder_->filePath(name); }
    QStringList folder_files() const { return QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    std::optional<QTemporaryDir> folder_;
};

// Each row gives the earlier document something of its own, for each way of making the new file.
void replace_access_test::what_the_earlier_document_had_is_kept_data() {
    QTest::addColumn<strategy>("taken");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("needs_root");
    for (const auto& [taken, label] : {std::pair{strategy::unnamed, "unnamed file"}, std::pair{strategy::named, "named file"}}) {
        const auto row = [&, label = label](const char* name) -> QTestData& { return QTest::addRow("%s: %s", label, name) << taken; };
        row("mode 640") << "mode" << false;
        row("an ACL that lets another user write") << "acl" << false;
        row("the desktop's tags") << "tags" << false;
        row("another user's document, as root") << "owner" << true;
    }
}

void replace_access_test::what_the_earlier_document_had_is_kept() {
    QFETCH(strategy, taken);
    QFETCH(QString, setting);
    QFETCH(bool, needs_root);
    if (needs_root && geteuid() != 0) QSKIP("not root: only root gives a file to another user");
    const QString document = path();
    QVERIFY(testing::write_file(document, earlier));
    QVERIFY(chmod(bytes_of(document).constData(), 0640) == 0);
    if (setting == "acl" && !run(QStringLiteral("setfacl"), {"-m", "u:12345:rw,g::r,m::rw", document})) {
        QSKIP("this file system has no ACLs");
    }
    if (setting == "tags") {
        const QByteArray tags("clase-3b,laberintos");
        QVERIFY(setxattr(bytes_of(document).constData(), "user.xdg.tags", tags.constData(), tags.size(), 0) == 0);
    }
    if (setting == "owner") QVERIFY(chown(bytes_of(document).constData(), 12345, 23456) == 0);
    const QString before = access_of(document);
    const ino_t earlier_inode = inode_of(document);

    QCOMPARE(save_failure(document, calls_for(taken)), QString());
    QVERIFY(holds_new_document(document));
    QVERIFY(inode_of(document) != earlier_inode);  // replaced, not written over
    QCOMPARE(access_of(document), before);
    QCOMPARE(folder_files(), QStringList{QStringLiteral("laberinto.docx")});
}

void replace_access_test::an_owner_not_kept_writes_over_the_document_data() {
    QTest::addColumn<strategy>("taken");
    QTest::addColumn<bool>("unreadable");  // else another user's, whose owner cannot be given
    for (const auto& [taken, label] : {std::pair{strategy::unnamed, "unnamed file"}, std::pair{strategy::named, "named file"}}) {
        QTest::addRow("%s: another user's document", label) << taken << false;
        QTest::addRow("%s: a document this user may write but not read", label) << taken << true;
    }
}

void replace_access_test::an_owner_not_kept_writes_over_the_document() {
    // As an ordinary user saving over a colleague's document in a shared folder: the new file
    // cannot be given the colleague's ownership, so the document itself is written over. So
    // too when the earlier document's attributes cannot be read.
    QFETCH(strategy, taken);
    QFETCH(bool, unreadable);
    if (!unreadable && geteuid() != 0) QSKIP("not root: only root gives a file to another user");
    if (unreadable && geteuid() == 0) QSKIP("running as root: file permissions do not stop this process");
    const QString document = path();
    QVERIFY(testing::write_file(document, earlier));
    if (!unreadable) QVERIFY(chown(bytes_of(document).constData(), 12345, 23456) == 0);
    QVERIFY(chmod(bytes_of(document).constData(), unreadable ? 0200 : 0664) == 0);
    const QString before = access_of(document);
    const ino_t earlier_inode = inode_of(document);
    file_replace::file_system_calls calls = calls_for(taken);
    calls.change_owner = [](int, uid_t, gid_t) {
        errno = EPERM;  // what the system says to an ordinary user
        return -1;
    };

    QCOMPARE(save_failure(document, calls), QString());
    if (unreadable) QVERIFY(chmod(bytes_of(document).constData(), 0600) == 0);  // to read it back
    QVERIFY(holds_new_document(document));
    if (unreadable) QVERIFY(chmod(bytes_of(document).constData(), 0200) == 0);
    QCOMPARE(inode_of(document), earlier_inode);
    QCOMPARE(access_of(document), before);
    QCOMPARE(folder_files(), QStringList{QStringLiteral("laberinto.docx")});
}

void replace_access_test::a_refused_mode_fails_the_save_data() {
    QTest::addColumn<strategy>("taken");
    QTest::newRow("unnamed file") << strategy::unnamed;
    QTest::newRow("named file, for this user alone until then") << strategy::named;
}

void replace_access_test::a_refused_mode_fails_the_save() {
    QFETCH(strategy, taken);
    const QString document = path();
    QVERIFY(testing::write_file(document, earlier));
    QVERIFY(chmod(bytes_of(document).constData(), 0664) == 0);
    file_replace::file_system_calls calls = calls_for(taken);
    calls.change_mode = [](int, mode_t) {
        errno = EPERM;
        return -1;
    };
    QCOMPARE(save_failure(document, calls),
             QStringLiteral("no se pudo reemplazar '%1': no se pudieron conservar los permisos del documento anterior: "
                            "el sistema no lo permite")
                 .arg(document));
    QCOMPARE(testing::file_bytes(document), earlier);
    QCOMPARE(access_of(document).left(8), QStringLiteral("mode 664"));
    QCOMPARE(folder_files(), QStringList{QStringLiteral("laberinto.docx")});
}

void replace_access_test::a_new_document_gets_what_any_new_file_gets_data() {
    QTest::addColumn<strategy>("taken");
    QTest::addColumn<QString>("there");  // what is at the document's name before the save
    QTest::addColumn<bool>("default_acl");
    for (const auto& [taken, label] : {std::pair{strategy::unnamed, "unnamed file"}, std::pair{strategy::named, "named file"}}) {
        const auto row = [&, label = label](const char* name) -> QTestData& { return QTest::addRow("%s: %s", label, name) << taken; };
        row("nothing, umask 027") << "" << false;
        row("nothing, a folder's default ACL") << "" << true;
        row("a pipe of mode 666") << "fifo" << false;
        row("a pipe of mode 666, a folder's default ACL") << "fifo" << true;
        row("a device node of mode 666") << "device" << false;
    }
}

void replace_access_test::a_new_document_gets_what_any_new_file_gets() {
    QFETCH(strategy, taken);
    QFETCH(QString, there);
    QFETCH(bool, default_acl);
    if (there == "device" && geteuid() != 0) QSKIP("not root: only root makes device nodes");
    const scoped_umask mask(027);
    if (default_acl && !run(QStringLiteral("setfacl"), {"-d", "-m", "u:12345:rw,g::rw,m::rw,o::-", folder_->path()})) {
        QSKIP("this file system has no ACLs");
    }
    const QString document = path();
    const QByteArray name = bytes_of(document);
    if (there == "fifo") QVERIFY(mkfifo(name.constData(), 0666) == 0 && chmod(name.constData(), 0666) == 0);
    if (there == "device") QVERIFY(mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
    // What any program gets that makes a file there.
    const QString reference = path(QStringLiteral("otro.txt"));
    const int made = open(bytes_of(reference).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    QVERIFY(made >= 0);
    close(made);

    QCOMPARE(save_failure(document, calls_for(taken)), QString());
    QVERIFY(holds_new_document(document));
    QCOMPARE(access_of(document), access_of(reference));
    if (!default_acl) QCOMPARE(access_of(document).left(8), QStringLiteral("mode 640"));
}

QTEST_GUILESS_MAIN(replace_access_test)
#include "replace_access_test.moc"
