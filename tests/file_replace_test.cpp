// How the file layer replaces a document: in place in a folder that refuses new files or the
// replacing of its document, through a named hidden file where a file system makes no unnamed
// ones, taking a long file to disk as it is written, and in a folder whose name is not text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/save_with_calls.h"
#include "file_replace/replacement_file.h"
#include "support/fixtures.h"
#include "support/package_reader.h"
#include "support/save_fixtures.h"

using testing::earlier;
using testing::holds_new_document;
using testing::refuse;
using testing::save_failure;
using testing::small_content;

namespace {

// How a folder keeps a save from replacing its document the usual way.
enum class refusal { new_files, replacing, real_permissions, new_files_then_disk_fails };

}  // namespace

Q_DECLARE_METATYPE(refusal)

class file_replace_test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void folder_refusing_new_files_replaces_in_place_data();
    void folder_refusing_new_files_replaces_in_place();
    void folder_without_unnamed_files_data();
    void folder_without_unnamed_files();
    void a_long_file_goes_to_disk_as_it_is_written();
    void a_flush_failing_along_the_way_fails_the_write();
    void folder_name_that_is_not_text();

private:
    QString path(const QString& name) const { return folder_->filePath(name); }
    std::optional<QTemporaryDir> folder_;
};

void file_replace_test::folder_refusing_new_files_replaces_in_place_data() {
    QTest::addColumn<refusal>("refused");
    QTest::addColumn<bool>("cancelled");  // the save gives up at its last moment
    QTest::addColumn<QString>("failure");  // the end of the save's message; empty when saved
    QTest::newRow("no new files, by the calls") << refusal::new_files << false << "";
    QTest::newRow("no new files, cancelled at the end") << refusal::new_files << true << "cancelado";
    QTest::newRow("no replacing, as a shared folder refuses another's document") << refusal::replacing << false << "";
    QTest::newRow("a folder of mode 555") << refusal::real_permissions << false << "";
    QTest::newRow("the copy fails halfway") << refusal::new_files_then_disk_fails << false
                                            << "; el documento puede haber quedado incompleto";
}

void file_replace_test::folder_refusing_new_files_replaces_in_place() {
    QFETCH(refusal, refused);
    QFETCH(bool, cancelled);
    QFETCH(QString, failure);
    const QString document = path("laberinto.docx");
    QVERIFY(testing::write_file(document, earlier));
    struct stat before {};
    QVERIFY(stat(QFile::encodeName(document).constData(), &before) == 0);
    file_replace::file_system_calls calls;
    const auto no_new_files = [](int, const char*, int, mode_t) { return refuse(EACCES); };
    switch (refused) {
        case refusal::real_permissions:
            if (geteuid() == 0) QSKIP("running as root: folder permissions do not stop this process");
            QVERIFY(chmod(QFile::encodeName(folder_->path()).constData(), 0555) == 0);
            break;
        case refusal::new_files: calls.open_at = no_new_files; break;
        case refusal::replacing: calls.rename_in = [](int, const char*, const char*) { return refuse(EPERM); }; break;
        case refusal::new_files_then_disk_fails:
            calls.open_at = no_new_files;
            // The scratch copy is written whole; the document takes 100 bytes, then the disk fails.
            calls.write_at = [scratch = -1](int fd, const void* data, size_t size, off_t offset) mutable -> ssize_t {
                if (scratch < 0) scratch = fd;
                if (fd == scratch) return ::pwrite(fd, data, size, offset);
                if (offset > 0) return refuse(EIO);
                return ::pwrite(fd, data, std::min<size_t>(size, 100), offset);
            };
            break;
    }
    const auto reopen = qScopeGuard([&] { chmod(QFile::encodeName(folder_->path()).constData(), 0755); });
    docx::document_content content = small_content();
    int completing_calls = 0;
    content.working = [&](docx::save_phase phase) {
        if (cancelled && phase == docx::save_phase::completing && ++completing_calls == 2) throw std::runtime_error("cancelado");
    };

    const QString message = save_failure(document, calls, content);
    QVERIFY2(failure.isEmpty() ? message.isEmpty() : message.endsWith(failure), qPrintable(message));
    QCOMPARE(holds_new_document(document), failure.isEmpty());
    if (cancelled) QCOMPARE(testing::file_bytes(document), earlier);
    struct stat after {};
    QVERIFY(stat(QFile::encodeName(document).constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);  // the same file, written in place
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("laberinto.docx")});
}

void file_replace_test::folder_without_unnamed_files_data() {
    QTest::addColumn<bool>("write_fails");
    QTest::newRow("saved") << false;
    QTest::newRow("a write fails") << true;
}

void file_replace_test::folder_without_unnamed_files() {
    // Some file systems make no unnamed files: the new file is hidden beside the document from
    // the start, for this user alone, and gone again whatever happens.
    QFETCH(bool, write_fails);
    const QString document = path("laberinto.docx");
    QVERIFY(testing::write_file(document, earlier));
    file_replace::file_system_calls calls;
    QStringList hidden_modes;
    calls.open_at = [&hidden_modes](int folder, const char* name, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE) return refuse(EOPNOTSUPP);
        hidden_modes << QString::number(mode, 8);
        return ::openat(folder, name, flags, mode);
    };
    if (write_fails) calls.write_at = [](int, const void*, size_t, off_t) -> ssize_t { return refuse(ENOSPC); };
    const QString message = save_failure(document, calls);
    QCOMPARE(hidden_modes, QStringList{QStringLiteral("600")});
    QCOMPARE(message.isEmpty(), !write_fails);
    QCOMPARE(holds_new_document(document), !write_fails);
    if (write_fails) QCOMPARE(testing::file_bytes(document), earlier);
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("laberinto.docx")});
}

void file_replace_test::a_long_file_goes_to_disk_as_it_is_written() {
    // Waiting at the end for the disk to take a long document whole would freeze the window.
    file_replace::file_system_calls calls;
    QList<qint64> synced_at;
    qint64 written = 0;
    calls.write_at = [&written](int fd, const void* data, size_t size, off_t offset) {
        const ssize_t done = ::pwrite(fd, data, size, offset);
        written += done > 0 ? done : 0;
        return done;
    };
    calls.sync = [&](int fd) {
        synced_at << written;
        return ::fdatasync(fd);
    };
    file_replace::replacement_file file(path("laberinto.docx"), calls);
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 80; ++i) QCOMPARE(file.write(block), block.size());
    QVERIFY2(synced_at.size() >= 2, qPrintable(QString::number(synced_at.size())));
    file.flush_to_disk();
    file.put_in_place();
    QCOMPARE(synced_at.back(), qint64{80} << 20);  // and once more, for all of it
    for (qsizetype i = 1; i < synced_at.size(); ++i) QVERIFY(synced_at[i] - synced_at[i - 1] <= qint64{33} << 20);
    QCOMPARE(QFileInfo(path("laberinto.docx")).size(), qint64{80} << 20);
}

void file_replace_test::a_flush_failing_along_the_way_fails_the_write() {
    // The disk may refuse at any of the flushes made as the file is written, not only the last.
    file_replace::file_system_calls calls;
    calls.sync = [](int) { return refuse(EIO); };
    file_replace::replacement_file file(path("laberinto.docx"), calls);
    const QByteArray block(1 << 20, 'x');
    int written = 0;
    while (written < 80 && file.write(block) == block.size()) ++written;
    QVERIFY2(written < 80, "every write succeeded although the disk refused to flush");
    QCOMPARE(file.errorString(), QStringLiteral("error de entrada/salida del disco"));
}

void file_replace_test::folder_name_that_is_not_text() {
    // A folder named by bytes that are not UTF-8: the save must not go through its name.
    const QByteArray name = QFile::encodeName(folder_->path()) + "/carpeta-\xff\xfe";
    QVERIFY(mkdir(name.constData(), 0755) == 0);
    const int previous = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const auto restore = qScopeGuard([previous, &name] {
        QVERIFY(fchdir(previous) == 0);
        close(previous);
        // Qt cannot name this folder either, so it is removed by its bytes.
        unlink((name + "/laberinto.docx").constData());
        rmdir(name.constData());
    });
    QVERIFY(chdir(name.constData()) == 0);
    QCOMPARE(save_failure(QStringLiteral("laberinto.docx")), QString());
    struct stat saved {};
    QVERIFY(stat((name + "/laberinto.docx").constData(), &saved) == 0);
    QVERIFY(saved.st_size > 0);
}

QTEST_GUILESS_MAIN(file_replace_test)
#include "file_replace_test.moc"
