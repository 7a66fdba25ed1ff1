// Where a save may write: symbolic links at the document's name (followed only as the
// system's protection of shared folders would), a folder that refuses new files while the
// document may be written (replaced in place), a read-only document, and a working folder
// whose name is not valid text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/document_file.h"
#include "docx/package_writer.h"
#include "support/fixtures.h"
#include "support/package_reader.h"

namespace {

// Saves a one-heading document under many link, folder and permission conditions, then checks both
// the message of a failed save and the bytes left on disk. Each test row starts in a new temporary
// folder. Most rows put `earlier` where an existing document would stand, save through
// save_failure(), and tell old content from new by comparing bytes or reading the package back.
// Conditions that are hard to produce on a real disk come from replacing single members of
// docx::file_system_calls. Rows that need root, or need not to be root, skip themselves otherwise.
docx::document_content small_content() {
    docx::document_content content;
    content.write_body = [](docx::body_writer& body) { body.heading(QStringLiteral("Nuevo"), {}); };
    return content;
}

// The reason of a failed save of `path`, or an empty text when it was saved.
QString save_failure(const QString& path, const docx::file_system_calls& calls = {},
                     const docx::document_content& content = small_content()) {
    try {
        docx::save_document(path, content, calls);
        return {};
    } catch (const std::exception& failure) {
        // fromStdString() reads the message as UTF-8, which the accented Spanish texts compared
        // below depend on.
        return QString::fromStdString(failure.what());
    }
}

bool holds_new_document(const QString& path) {
    const auto package = testing::read_package(path);
    // The package is tested before it is dereferenced, so a missing result gives false. front()
    // needs at least one paragraph, which the heading of small_content() supplies; its text is the
    // mark looked for here, so the two must change together.
    return package && testing::read_body(*package).paragraphs.front().text == QStringLiteral("Nuevo");
}

// Plain text and no package, so it cannot be confused with the output of a save.
const QByteArray earlier("trabajo de ayer");
// Serves as both user and group id. It must differ from the id of whoever runs the rows that use
// it, which is root, 0.
constexpr uid_t somebody_else = 65534;

// The ways a link can stand at the document's name, each made by prepare() in the test folder.
enum class link_case {
    to_own_document,
    to_nothing_in_a_folder,
    through_two_links,
    to_a_device,
    to_a_folder,
    into_a_missing_folder,
    // The folder belongs to the user running the test and the link to somebody else, so no owner
    // matches.
    another_users_in_a_shared_folder,
    // Folder and link both belong to the same other user, and that match is what allows the link
    // to be followed.
    the_folder_owners,
};

}  // namespace

// QTest's data table stores its cells by meta type, so the enum has to be declared as one. The
// macro specialises a Qt template and therefore stands outside the anonymous namespace.
Q_DECLARE_METATYPE(link_case)

class file_test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // emplace() destroys the previous QTemporaryDir first, which deletes that folder with its
        // contents, so no row sees the files of another.
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void links_data();
    void links();
    void folder_refusing_new_files_replaces_in_place_data();
    void folder_refusing_new_files_replaces_in_place();
    void read_only_document_is_kept();
    void a_long_file_goes_to_disk_as_it_is_written();
    void folder_name_that_is_not_text();

private:
    QString path(const QString& name) const { return folder_->filePath(name); }
    std::optional<QTemporaryDir> folder_;
};

void file_test::links_data() {
    QTest::addColumn<link_case>("kind");
    QTest::addColumn<QString>("written");  // where the new document lands; empty when refused
    QTest::addColumn<QString>("refusal");  // the end of the message when refused
    QTest::addColumn<bool>("needs_root");
    // Shared by the device and the folder rows: both targets exist, but neither is a regular file.
    const QString not_a_document = QStringLiteral("es un enlace simbólico que no lleva a un documento");
    QTest::newRow("the user's own link to their document")
        << link_case::to_own_document << "destino/mio.docx" << "" << false;
    QTest::newRow("a link to nothing in an existing folder")
        << link_case::to_nothing_in_a_folder << "destino/nuevo.docx" << "" << false;
    QTest::newRow("a link to a link to the document") << link_case::through_two_links << "destino/mio.docx" << "" << false;
    QTest::newRow("a link to a device") << link_case::to_a_device << "" << not_a_document << false;
    QTest::newRow("a link to a folder") << link_case::to_a_folder << "" << not_a_document << false;
    QTest::newRow("a link into a missing folder")
        << link_case::into_a_missing_folder << "" << "es un enlace simbólico a una carpeta que no existe" << false;
    QTest::newRow("another user's link in a shared folder")
        << link_case::another_users_in_a_shared_folder << ""
        << "es un enlace simbólico de otro usuario y, por seguridad, no se sigue" << true;
    QTest::newRow("the folder owner's link") << link_case::the_folder_owners << "compartida/elegido.docx" << "" << true;
}

void file_test::links() {
    QFETCH(link_case, kind);
    QFETCH(QString, written);
    QFETCH(QString, refusal);
    QFETCH(bool, needs_root);
    if (needs_root && geteuid() != 0) QSKIP("links of another user need root to be made");
    QDir folder(folder_->path());
    QVERIFY(folder.mkdir(QStringLiteral("destino")));
    // Made for every row, even those whose link leads elsewhere, so that a refused save can be
    // shown to have left it alone.
    QVERIFY(testing::write_file(path("destino/mio.docx"), earlier));
    QString link = path("laberinto.docx");
    // The target is stored in the link as given. A relative one such as "destino/nuevo.docx" is
    // therefore resolved from the folder that holds the link, not from the working folder.
    const auto make_link = [](const QString& target, const QString& at) { return QFile::link(target, at); };
    switch (kind) {
        case link_case::to_own_document: QVERIFY(make_link(path("destino/mio.docx"), link)); break;
        case link_case::to_nothing_in_a_folder: QVERIFY(make_link(QStringLiteral("destino/nuevo.docx"), link)); break;
        case link_case::through_two_links:
            QVERIFY(make_link(path("destino/mio.docx"), path("intermedio")));
            QVERIFY(make_link(QStringLiteral("intermedio"), link));
            break;
        case link_case::to_a_device: QVERIFY(make_link(QStringLiteral("/dev/null"), link)); break;
        case link_case::to_a_folder: QVERIFY(make_link(path("destino"), link)); break;
        case link_case::into_a_missing_folder: QVERIFY(make_link(path("falta/x.docx"), link)); break;
        case link_case::another_users_in_a_shared_folder:
        case link_case::the_folder_owners: {
            // A shared, sticky folder: the other user's chosen file, and a link of theirs to it.
            const bool folder_is_theirs = kind == link_case::the_folder_owners;
            QVERIFY(folder.mkdir(QStringLiteral("compartida")));
            // Sticky and writable by all is the kind of folder where Linux restricts links: one is
            // followed only if its owner is the follower or the folder's owner. With follower 0,
            // link 65534 and folder 0 nothing matches and the save is refused; with folder 65534
            // the link is followed.
            QVERIFY(chmod(QFile::encodeName(path("compartida")).constData(), 01777) == 0);
            if (folder_is_theirs) QVERIFY(chown(QFile::encodeName(path("compartida")).constData(), somebody_else, somebody_else) == 0);
            QVERIFY(testing::write_file(path("compartida/elegido.docx"), earlier));
            link = path("compartida/laberinto.docx");
            QVERIFY(make_link(path("compartida/elegido.docx"), link));
            // lchown() changes the link itself; chown() would follow it and change elegido.docx
            // instead.
            QVERIFY(lchown(QFile::encodeName(link).constData(), somebody_else, somebody_else) == 0);
            break;
        }
    }

    const QString failure = save_failure(link);
    QVERIFY(QFileInfo(link).isSymLink());  // the link itself is never replaced
    if (written.isEmpty()) {
        // The message names the link and not its target. Giving both values to one arg() call
        // keeps a percent sign in the path from being taken for a placeholder.
        QCOMPARE(failure, QStringLiteral("no se pudo crear '%1': %2").arg(link, refusal));
        QCOMPARE(testing::file_bytes(path("destino/mio.docx")), earlier);
        if (kind == link_case::another_users_in_a_shared_folder) {
            QCOMPARE(testing::file_bytes(path("compartida/elegido.docx")), earlier);
        }
        // Root could replace the device by an ordinary file, and isFile() would then be true.
        QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists() && !QFileInfo(QStringLiteral("/dev/null")).isFile());
    } else {
        QCOMPARE(failure, QString());
        QVERIFY(holds_new_document(path(written)));
        // Both paths are resolved to the end, so this also holds for the row whose link led to
        // nothing before the save.
        QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(path(written)).canonicalFilePath());
    }
}

void file_test::folder_refusing_new_files_replaces_in_place_data() {
    QTest::addColumn<bool>("real_permissions");  // else the folder's refusal is made by the calls
    QTest::addColumn<bool>("cancelled");         // the save gives up at its last moment
    QTest::newRow("refused by the calls") << false << false;
    QTest::newRow("refused by the calls, cancelled at the end") << false << true;
    QTest::newRow("a folder of mode 555") << true << false;
}

void file_test::folder_refusing_new_files_replaces_in_place() {
    QFETCH(bool, real_permissions);
    QFETCH(bool, cancelled);
    const QString document = path("laberinto.docx");
    QVERIFY(testing::write_file(document, earlier));
    struct stat before {};
    QVERIFY(stat(QFile::encodeName(document).constData(), &before) == 0);
    docx::file_system_calls calls;
    if (real_permissions) {
        if (geteuid() == 0) QSKIP("running as root: folder permissions do not stop this process");
        QVERIFY(chmod(QFile::encodeName(folder_->path()).constData(), 0555) == 0);
    } else {
        // Fails as the system does for a folder without write permission, whoever runs the test,
        // so these rows work for root too.
        calls.open_at = [](int, const char*, int, mode_t) {
            errno = EACCES;
            return -1;
        };
    }
    // Runs on an early return from a failed check as well. Without write permission on the folder,
    // QTemporaryDir could not delete the document in it.
    const auto reopen = qScopeGuard([&] { chmod(QFile::encodeName(folder_->path()).constData(), 0755); });
    docx::document_content content = small_content();
    int completing_calls = 0;
    content.working = [&](docx::save_phase phase) {
        // The first call in the completing phase passes and the second throws. The exception
        // leaves save_document() and comes back from save_failure() as "cancelado".
        if (cancelled && phase == docx::save_phase::completing && ++completing_calls == 2) throw std::runtime_error("cancelado");
    };

    const QString failure = save_failure(document, calls, content);
    QCOMPARE(failure, cancelled ? QStringLiteral("cancelado") : QString());
    QCOMPARE(holds_new_document(document), !cancelled);
    if (cancelled) QCOMPARE(testing::file_bytes(document), earlier);
    // Renaming a new file over the old one would give the name another inode number; writing into
    // the existing file keeps it.
    struct stat after {};
    QVERIFY(stat(QFile::encodeName(document).constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);  // the same file, written in place
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // show up.
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("laberinto.docx")});
}

void file_test::read_only_document_is_kept() {
    if (geteuid() == 0) QSKIP("running as root: file permissions do not stop this process");
    const QString document = path("laberinto.docx");
    QVERIFY(testing::write_file(document, earlier));
    // Only the document loses its write permission. The folder stays writable, so a rename over
    // the document would be allowed by the system, and the refusal has to come from the save
    // itself.
    QVERIFY(QFile::setPermissions(document, QFileDevice::ReadOwner));
    QCOMPARE(save_failure(document),
             QStringLiteral("no se pudo crear '%1': el documento está protegido contra escritura").arg(document));
    QCOMPARE(testing::file_bytes(document), earlier);
}

void file_test::a_long_file_goes_to_disk_as_it_is_written() {
    // Waiting at the end for the disk to take a long document whole would freeze the window.
    docx::file_system_calls calls;
    // The number of bytes written so far, noted at each sync.
    QList<qint64> synced_at;
    qint64 written = 0;
    calls.write_at = [&written](int fd, const void* data, size_t size, off_t offset) {
        const ssize_t done = ::pwrite(fd, data, size, offset);
        // Counts what pwrite() really took, so a short write adds only its part and a failure, -1,
        // adds nothing.
        written += done > 0 ? done : 0;
        return done;
    };
    calls.sync = [&](int fd) {
        synced_at << written;
        return ::fdatasync(fd);
    };
    docx::document_file file(path("laberinto.docx"), calls);
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 80; ++i) QCOMPARE(file.write(block), block.size());
    // Checked before flush_to_disk(), so these syncs happened while the blocks were being written.
    QVERIFY2(synced_at.size() >= 2, qPrintable(QString::number(synced_at.size())));
    file.flush_to_disk();
    file.put_in_place();
    QCOMPARE(synced_at.back(), qint64{80} << 20);  // and once more, for all of it
    // Bounds what may pile up between two syncs. Syncs at 32, 64 and 80 MiB, for example, would
    // give gaps of 32 and 16, both within 33.
    for (qsizetype i = 1; i < synced_at.size(); ++i) QVERIFY(synced_at[i] - synced_at[i - 1] <= qint64{33} << 20);
    QCOMPARE(QFileInfo(path("laberinto.docx")).size(), qint64{80} << 20);
}

void file_test::folder_name_that_is_not_text() {
    // A folder named by bytes that are not UTF-8: the save must not go through its name.
    const QByteArray name = QFile::encodeName(folder_->path()) + "/carpeta-\xff\xfe";
    QVERIFY(mkdir(name.constData(), 0755) == 0);
    // A descriptor leads back to the old working folder without using its name, and O_PATH asks
    // for no read permission on it.
    const int previous = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const auto restore = qScopeGuard([previous, &name] {
        QVERIFY(fchdir(previous) == 0);
        close(previous);
        // Qt cannot name this folder either, so it is removed by its bytes.
        unlink((name + "/laberinto.docx").constData());
        rmdir(name.constData());
    });
    // Changed only once the guard exists, so every way out of the test returns to the previous
    // folder.
    QVERIFY(chdir(name.constData()) == 0);
    QCOMPARE(save_failure(QStringLiteral("laberinto.docx")), QString());
    struct stat saved {};
    // Asked of the system by bytes, because the helpers that read a package take a QString, which
    // cannot carry this name.
    QVERIFY(stat((name + "/laberinto.docx").constData(), &saved) == 0);
    QVERIFY(saved.st_size > 0);
}

// Creates a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(file_test)
#include "file_test.moc"
