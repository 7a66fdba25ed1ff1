// Symbolic links at the document's name: followed only when they are the user's own and lead
// to a document or to nothing in an existing folder; refused with nothing written otherwise,
// whoever owns the folder, even when a link is swapped for theirs once it has been checked. And
// a save where /proc is missing: links followed, folders named.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "link_read_hook.h"
#include "support/fixtures.h"
#include "support/save_fixtures.h"

using testing::earlier;
using testing::holds_new_document;
using testing::refuse;
using testing::save_failure;

namespace {

constexpr uid_t somebody_else = 65534;

// The ways a link can stand at the document's name, each made by links() in the test folder.
enum class link_case {
    to_own_document,
    to_nothing_in_a_folder,
    through_two_links,
    to_itself,
    to_a_device,
    to_a_folder,
    into_a_missing_folder,
    into_a_folder_closed_to_the_user,  // somebody_else's own link into a folder of root's alone
    another_users_in_a_shared_folder,
    the_folder_owners_to_a_document,   // a folder of somebody_else's, their link to root's document
    the_folder_owners_to_nothing,      // the same, their link to a new name in root's folder
    the_folder_owners_for_another_user,  // root's sticky shared folder, root's link, somebody_else saving
    through_another_users_link,  // root's own link to a link of somebody_else's to root's document
};

// Sets up a child process (as root) to see an empty /proc of its own, as in a mount namespace
// that has none; false when the machine does not allow it.
bool hide_proc() {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") == 0 && access("/proc/self", F_OK) != 0;
}

}  // namespace

Q_DECLARE_METATYPE(link_case)

class file_links_test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void links_data();
    void links();
    void a_link_swapped_once_checked_data();
    void a_link_swapped_once_checked();
    void without_proc_data();
    void without_proc();

private:
    QString path(const QString& name) const { return folder_->filePath(name); }
    std::optional<QTemporaryDir> folder_;
};

void file_links_test::links_data() {
    QTest::addColumn<link_case>("kind");
    QTest::addColumn<QString>("written");  // where the new document lands; empty when refused
    QTest::addColumn<QString>("refusal");  // the end of the message when refused; %T: the test folder
    QTest::addColumn<bool>("needs_root");
    const QString not_a_document = QStringLiteral("es un enlace simbólico que no lleva a un documento");
    QTest::newRow("the user's own link to their document")
        << link_case::to_own_document << "destino/mio.docx" << "" << false;
    QTest::newRow("a link to nothing in an existing folder")
        << link_case::to_nothing_in_a_folder << "destino/nuevo.docx" << "" << false;
    QTest::newRow("a link to a link to the document") << link_case::through_two_links << "destino/mio.docx" << "" << false;
    QTest::newRow("a link to itself") << link_case::to_itself << "" << "hay demasiados enlaces simbólicos en la ruta" << false;
    QTest::newRow("a link to a device") << link_case::to_a_device << "" << not_a_document << false;
    QTest::newRow("a link to a folder") << link_case::to_a_folder << "" << not_a_document << false;
    QTest::newRow("a link into a missing folder")
        << link_case::into_a_missing_folder << "" << "es un enlace simbólico a una carpeta que no existe" << false;
    QTest::newRow("a link into a folder the user may not enter") << link_case::into_a_folder_closed_to_the_user << ""
                                                                 << "no hay permiso para escribir en la carpeta '%T/privada/dentro'"
                                                                 << true;
    const QString another_users = QStringLiteral("es un enlace simbólico de otro usuario y, por seguridad, no se sigue");
    QTest::newRow("another user's link in a shared folder") << link_case::another_users_in_a_shared_folder << ""
                                                            << another_users << true;
    QTest::newRow("the folder owner's link to root's document, saved by root")
        << link_case::the_folder_owners_to_a_document << "" << another_users << true;
    QTest::newRow("the folder owner's link to nothing in root's folder, saved by root")
        << link_case::the_folder_owners_to_nothing << "" << another_users << true;
    QTest::newRow("the shared folder owner's link, saved by another user")
        << link_case::the_folder_owners_for_another_user << "" << another_users << true;
    QTest::newRow("the user's own link through another user's")
        << link_case::through_another_users_link << "" << another_users << true;
}

void file_links_test::links() {
    QFETCH(link_case, kind);
    QFETCH(QString, written);
    QFETCH(QString, refusal);
    QFETCH(bool, needs_root);
    if (needs_root && geteuid() != 0) QSKIP("links of another user, and saves as another user, need root");
    QDir folder(folder_->path());
    QVERIFY(folder.mkdir(QStringLiteral("destino")));
    QVERIFY(testing::write_file(path("destino/mio.docx"), earlier));
    QString link = path("laberinto.docx");
    std::optional<uid_t> saver;  // the user the save runs as, when not this process's
    const auto make_link = [](const QString& target, const QString& at) { return QFile::link(target, at); };
    switch (kind) {
        case link_case::to_own_document: QVERIFY(make_link(path("destino/mio.docx"), link)); break;
        case link_case::to_nothing_in_a_folder: QVERIFY(make_link(QStringLiteral("destino/nuevo.docx"), link)); break;
        case link_case::through_two_links:
            QVERIFY(make_link(path("destino/mio.docx"), path("intermedio")));
            QVERIFY(make_link(QStringLiteral("intermedio"), link));
            break;
        case link_case::to_itself: QVERIFY(make_link(QStringLiteral("laberinto.docx"), link)); break;
        case link_case::to_a_device: QVERIFY(make_link(QStringLiteral("/dev/null"), link)); break;
        case link_case::to_a_folder: QVERIFY(make_link(path("destino"), link)); break;
        case link_case::into_a_missing_folder: QVERIFY(make_link(path("falta/x.docx"), link)); break;
        case link_case::into_a_folder_closed_to_the_user:
            saver = somebody_else;
            QVERIFY(chmod(QFile::encodeName(folder_->path()).constData(), 0755) == 0);
            QVERIFY(folder.mkpath(QStringLiteral("privada/dentro")));
            QVERIFY(chmod(QFile::encodeName(path("privada")).constData(), 0700) == 0);
            QVERIFY(make_link(QStringLiteral("privada/dentro/x.docx"), link));
            QVERIFY(lchown(QFile::encodeName(link).constData(), somebody_else, somebody_else) == 0);
            break;
        case link_case::through_another_users_link:
            QVERIFY(make_link(path("destino/mio.docx"), path("ajeno")));
            QVERIFY(lchown(QFile::encodeName(path("ajeno")).constData(), somebody_else, somebody_else) == 0);
            QVERIFY(make_link(path("ajeno"), link));
            break;
        case link_case::another_users_in_a_shared_folder:
        case link_case::the_folder_owners_to_a_document:
        case link_case::the_folder_owners_to_nothing:
            // A folder somebody_else may write in, holding a link of theirs to a file of root's
            // (sticky and root's, or simply theirs).
            QVERIFY(folder.mkdir(QStringLiteral("compartida")));
            if (kind == link_case::another_users_in_a_shared_folder) {
                QVERIFY(chmod(QFile::encodeName(path("compartida")).constData(), 01777) == 0);
            } else {
                QVERIFY(chown(QFile::encodeName(path("compartida")).constData(), somebody_else, somebody_else) == 0);
            }
            link = path("compartida/laberinto.docx");
            QVERIFY(make_link(path(kind == link_case::the_folder_owners_to_nothing ? "destino/nuevo.docx" : "destino/mio.docx"), link));
            QVERIFY(lchown(QFile::encodeName(link).constData(), somebody_else, somebody_else) == 0);
            break;
        case link_case::the_folder_owners_for_another_user:
            // Root's sticky shared folder, somebody_else's own unrelated file in it, and root's
            // link to that file at the name somebody_else saves to.
            saver = somebody_else;
            QVERIFY(chmod(QFile::encodeName(folder_->path()).constData(), 0755) == 0);
            QVERIFY(folder.mkdir(QStringLiteral("compartida")));
            QVERIFY(chmod(QFile::encodeName(path("compartida")).constData(), 01777) == 0);
            QVERIFY(testing::write_file(path("compartida/elegido.docx"), earlier));
            QVERIFY(chown(QFile::encodeName(path("compartida/elegido.docx")).constData(), somebody_else, somebody_else) == 0);
            link = path("compartida/laberinto.docx");
            QVERIFY(make_link(path("compartida/elegido.docx"), link));
            break;
    }

    const QString failure = saver ? testing::save_failure_as(*saver, link) : save_failure(link);
    QVERIFY(QFileInfo(link).isSymLink());  // the link itself is never replaced
    if (written.isEmpty()) {
        QCOMPARE(failure, QStringLiteral("no se pudo crear '%1': %2").arg(link, QString(refusal).replace("%T", folder_->path())));
        QCOMPARE(testing::file_bytes(path("destino/mio.docx")), earlier);
        QCOMPARE(QDir(path("destino")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mio.docx")});
        if (kind == link_case::the_folder_owners_for_another_user) {
            QCOMPARE(testing::file_bytes(path("compartida/elegido.docx")), earlier);
        }
        QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists() && !QFileInfo(QStringLiteral("/dev/null")).isFile());
    } else {
        QCOMPARE(failure, QString());
        QVERIFY(holds_new_document(path(written)));
        QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(path(written)).canonicalFilePath());
    }
}

void file_links_test::a_link_swapped_once_checked_data() {
    QTest::addColumn<bool>("further_on");  // the link swapped is the second of two, else the first
    QTest::newRow("the link at the document's name") << false;
    QTest::newRow("a link it leads through") << true;
}

void file_links_test::a_link_swapped_once_checked() {
    // The owner of the folder that holds one of the user's links puts a link of their own in its
    // place between the check of its owner and the read of where it leads: the save still goes
    // where the user's link led, and the file the other user chose is untouched.
    QFETCH(bool, further_on);
    if (geteuid() != 0) QSKIP("links of another user need root");
    QDir folder(folder_->path());
    QVERIFY(folder.mkdir(QStringLiteral("destino")) && folder.mkdir(QStringLiteral("compartida")));
    QVERIFY(chown(QFile::encodeName(path("compartida")).constData(), somebody_else, somebody_else) == 0);
    QVERIFY(testing::write_file(path("destino/mio.docx"), earlier));
    QVERIFY(testing::write_file(path("elegido.docx"), earlier));
    const QString swapped = path(further_on ? "compartida/intermedio" : "compartida/laberinto.docx");
    QVERIFY(QFile::link(path("destino/mio.docx"), swapped));
    const QString document = further_on ? path("laberinto.docx") : swapped;
    if (further_on) QVERIFY(QFile::link(swapped, document));
    const QByteArray theirs = QFile::encodeName(path("compartida/suyo"));
    QVERIFY(QFile::link(path("elegido.docx"), QFile::decodeName(theirs)));
    QVERIFY(lchown(theirs.constData(), somebody_else, somebody_else) == 0);
    testing::before_link_read(further_on ? 2 : 1, [&] { rename(theirs.constData(), QFile::encodeName(swapped).constData()); });

    const QString failure = save_failure(document);
    testing::before_link_read(0, {});  // a swap that did not happen must not reach another test
    QCOMPARE(failure, QString());
    QCOMPARE(QFileInfo(swapped).symLinkTarget(), path("elegido.docx"));  // the swap did happen
    QCOMPARE(testing::file_bytes(path("elegido.docx")), earlier);
    QVERIFY(holds_new_document(path("destino/mio.docx")));
}

void file_links_test::without_proc_data() {
    QTest::addColumn<QString>("link_to");  // in the test folder; no link when empty
    QTest::addColumn<bool>("read_only");   // the folder written in refuses new files as read-only
    QTest::addColumn<QString>("written");  // where the new document lands; empty when refused
    QTest::addColumn<QString>("folder");   // the folder the failure names, in the test folder
    QTest::newRow("no link, saved") << "" << false << "laberinto.docx" << "";
    QTest::newRow("no link, a failure names the folder") << "" << true << "" << ".";
    QTest::newRow("the user's own link, saved") << "destino/mio.docx" << false << "destino/mio.docx" << "";
    QTest::newRow("the user's own link to nothing, saved") << "destino/nuevo.docx" << false << "destino/nuevo.docx" << "";
    QTest::newRow("the user's own link, a failure names where it leads") << "destino/mio.docx" << true << "" << "destino";
}

void file_links_test::without_proc() {
    QFETCH(QString, link_to);
    QFETCH(bool, read_only);
    QFETCH(QString, written);
    QFETCH(QString, folder);
    if (geteuid() != 0) QSKIP("a /proc of a test's own needs root");
    QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("destino")));
    QVERIFY(testing::write_file(path("destino/mio.docx"), earlier));
    const QString document = path("laberinto.docx");
    if (!link_to.isEmpty()) QVERIFY(QFile::link(link_to, document));
    // Without /proc an unnamed file cannot be given a name: the layer's named file is used.
    file_replace::file_system_calls calls;
    calls.open_at = [read_only](int at, const char* name, int flags, mode_t mode) {
        if (read_only) return refuse(EROFS);
        if ((flags & O_TMPFILE) == O_TMPFILE) return refuse(EOPNOTSUPP);
        return ::openat(at, name, flags, mode);
    };
    const QString hidden = QStringLiteral("(this machine does not let a test hide /proc)");
    const QString failure = testing::in_child(hide_proc, [&] { return save_failure(document, calls); }, hidden);
    if (failure == hidden) QSKIP("this machine does not let a test hide /proc");
    if (written.isEmpty()) {
        const QString shown_folder = QDir::cleanPath(path(folder));
        QCOMPARE(failure, QStringLiteral("no se pudo crear '%1': la carpeta '%2' está en un disco de solo lectura")
                              .arg(document, shown_folder));
        QCOMPARE(testing::file_bytes(path("destino/mio.docx")), earlier);
    } else {
        QCOMPARE(failure, QString());
        QVERIFY(holds_new_document(path(written)));
    }
}

QTEST_GUILESS_MAIN(file_links_test)
#include "file_links_test.moc"
