// Saves that fail: the system refusing a write at byte k of the package, the flush to disk
// failing, a rename that fails, a full file system and a working folder deleted under the
// program. Every one ends in a save_error or the save block's line and Error pop-up, with the
// system's reason in Spanish, keeps an earlier document byte for byte, and leaves no other file.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/package_writer.h"
#include "docx/save_with_calls.h"
#include "support/fixtures.h"
#include "support/recording_desktop.h"
#include "worksheet/maze_picture.h"
#include "worksheet/worksheet_document.h"

namespace {

docx::document_content sample_content(const std::vector<maze::maze_grid>& mazes) {
    docx::document_content content;
    content.properties.title = QStringLiteral("Prueba");
    content.write_body = [&mazes](docx::body_writer& body) {
        body.heading(QStringLiteral("Prueba"), {});
        for (std::size_t i = 0; i < mazes.size(); ++i) {
            body.paragraph(QStringLiteral("Página %1").arg(i + 1), {.page_break_before = i > 0});
            body.picture_paragraph({1200, 1200}, 6 * docx::emu_per_inch, {}, QStringLiteral("Laberinto"));
        }
    };
    content.picture_png = [&mazes](int index) { return worksheet::render_maze_picture(mazes[static_cast<std::size_t>(index)]); };
    return content;
}

// Calls that let the system take `limit` bytes of the file, then fail with `error`: a write
// that would cross the limit writes up to it and the next one fails, as on a full disk.
file_replace::file_system_calls writes_fail_after(qint64 limit, int error) {
    file_replace::file_system_calls calls;
    auto written = std::make_shared<qint64>(0);
    calls.write_at = [limit, error, written](int fd, const void* data, size_t size, off_t offset) -> ssize_t {
        const qint64 room = limit - *written;
        if (room <= 0) {
            errno = error;
            return -1;
        }
        const ssize_t done = ::pwrite(fd, data, std::min<size_t>(size, static_cast<size_t>(room)), offset);
        if (done > 0) *written += done;
        return done;
    };
    return calls;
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
    QString point;
    bool mounted = false;
};

// A device that takes `limit` bytes and refuses the rest with its reason, and forgets that
// reason on the next seek, as QFile does.
class forgetful_device : public QBuffer {
public:
    explicit forgetful_device(qint64 limit) : limit_(limit) { open(QIODevice::ReadWrite); }
    bool seek(qint64 position) override {
        setErrorString(QString());
        return QBuffer::seek(position);
    }

protected:
    qint64 writeData(const char* data, qint64 length) override {
        if (pos() + length > limit_) {
            setErrorString(QStringLiteral("no queda espacio en el disco"));
            return -1;
        }
        return QBuffer::writeData(data, length);
    }

private:
    qint64 limit_;
};

const QByteArray earlier_document("el documento de ayer, que nadie debe perder");
constexpr int pages = 700;  // of 51x51: more than a mebibyte of package

}  // namespace

class fault_test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
        QVERIFY(testing::write_file(path(), earlier_document));
    }

    void write_fails_at_byte_data();
    void write_fails_at_byte();
    void device_forgetting_its_failure_data();
    void device_forgetting_its_failure();
    void flush_to_disk_fails_data();
    void flush_to_disk_fails();
    void final_rename_fails();
    void file_system_full();
    void read_only_file_system();
    void folder_made_read_only_during_the_save();
    void working_folder_deleted();

private:
    QString path() const { return folder_->filePath(QStringLiteral("laberinto.docx")); }
    QStringList folder_files() const { return QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden); }

    std::optional<QTemporaryDir> folder_;
};

void fault_test::write_fails_at_byte_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // A package of more than a mebibyte reaches the system in more than one write.
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    const auto mazes = testing::some_mazes(pages, 51, 51);
    docx::write_package(whole, QStringLiteral("entero.docx"), sample_content(mazes));
    constexpr qint64 mebibyte = 1 << 20;
    QVERIFY(whole.size() > mebibyte + 100);
    QTest::newRow("the first byte, disk failing") << qint64{0} << EIO << "error de entrada/salida del disco";
    QTest::newRow("inside the first write, disk full") << mebibyte / 2 << ENOSPC << "no queda espacio en el disco";
    QTest::newRow("just past the first write, quota") << mebibyte + 10 << EDQUOT << "se ha agotado la cuota de disco";
    QTest::newRow("the last byte, an unknown error") << whole.size() - 1 << EXDEV << "error del sistema EXDEV";
}

void fault_test::write_fails_at_byte() {
    QFETCH(qint64, limit);
    QFETCH(int, error);
    QFETCH(QString, reason);
    const auto mazes = testing::some_mazes(pages, 51, 51);
    try {
        docx::save_document(path(), sample_content(mazes), writes_fail_after(limit, error));
        QFAIL("the save did not report the failed write");
    } catch (const docx::save_error& failure) {
        const QString message = QString::fromStdString(failure.what());
        QVERIFY2(message == QStringLiteral("no se pudo escribir '%1': %2").arg(path(), reason), qPrintable(message));
    }
    QCOMPARE(testing::file_bytes(path()), earlier_document);
    QCOMPARE(folder_files(), QStringList{QStringLiteral("laberinto.docx")});
}

void fault_test::device_forgetting_its_failure_data() {
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    const auto mazes = testing::some_mazes(3, 21, 21);
    docx::write_package(whole, QStringLiteral("entero.docx"), sample_content(mazes));
    QTest::addColumn<qint64>("limit");
    QTest::newRow("the first byte") << qint64{0};
    QTest::newRow("halfway") << whole.size() / 2;
    QTest::newRow("the last byte") << whole.size() - 1;
}

void fault_test::device_forgetting_its_failure() {
    // A file forgets its failure at its next seek, and the zip writer seeks back as it completes
    // its entries: the reason reported must still be the one the failed write gave.
    QFETCH(qint64, limit);
    const auto mazes = testing::some_mazes(3, 21, 21);
    forgetful_device device(limit);
    try {
        docx::write_package(device, QStringLiteral("prueba.docx"), sample_content(mazes));
        QFAIL("the refused write went unnoticed");
    } catch (const docx::save_error& failure) {
        QCOMPARE(QString::fromStdString(failure.what()), QStringLiteral("no se pudo escribir 'prueba.docx': no queda espacio en el disco"));
    }
}

void fault_test::flush_to_disk_fails_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the disk fails") << EIO << "error de entrada/salida del disco";
    QTest::newRow("the disk is full") << ENOSPC << "no queda espacio en el disco";
    QTest::newRow("the quota is spent") << EDQUOT << "se ha agotado la cuota de disco";
}

void fault_test::flush_to_disk_fails() {
    QFETCH(int, error);
    QFETCH(QString, reason);
    // Quotas on network shares often refuse only here: the save is failed, not "¡Éxito!".
    file_replace::file_system_calls calls;
    calls.sync = [error](int) {
        errno = error;
        return -1;
    };
    const auto mazes = testing::some_mazes(2, 21, 21);
    try {
        docx::save_document(path(), sample_content(mazes), calls);
        QFAIL("the save did not report the failed flush");
    } catch (const docx::save_error& failure) {
        QCOMPARE(QString::fromStdString(failure.what()), QStringLiteral("no se pudo guardar '%1': %2").arg(path(), reason));
    }
    QCOMPARE(testing::file_bytes(path()), earlier_document);
    QCOMPARE(folder_files(), QStringList{QStringLiteral("laberinto.docx")});
}

void fault_test::final_rename_fails() {
    // A folder takes the document's name while the pages are written: the finished package
    // cannot be renamed over it.
    QFile::remove(path());
    const auto mazes = testing::some_mazes(2, 51, 51);
    docx::document_content content = sample_content(mazes);
    const auto draw = content.picture_png;
    content.picture_png = [&](int index) {
        if (index == 0) QDir(folder_->path()).mkpath(QStringLiteral("laberinto.docx/dentro"));
        return draw(index);
    };
    try {
        docx::save_document(path(), content);
        QFAIL("the save did not report the failed rename");
    } catch (const docx::save_error& failure) {
        QCOMPARE(QString::fromStdString(failure.what()),
                 QStringLiteral("no se pudo guardar '%1': ya existe una carpeta con ese nombre").arg(path()));
    }
    QVERIFY(QFileInfo(path()).isDir());
    QVERIFY(folder_files().isEmpty());  // no temporary file left behind
}

void fault_test::file_system_full() {
    const QString mount_point = folder_->filePath(QStringLiteral("lleno"));
    const scoped_tmpfs disk(mount_point, QStringLiteral("size=512k"));
    if (!disk.mounted) QSKIP("mounting a small file system needs root, and a machine that allows it");

    const QString target = mount_point + QStringLiteral("/laberinto.docx");
    QVERIFY(testing::write_file(target, earlier_document));
    testing::recording_desktop desktop;
    worksheet::save_mazes_to_word(testing::some_mazes(400, 51, 51), QStringLiteral("Prueba"), desktop.services(), target);

    const QString message =
        QStringLiteral("Error al guardar el documento: no se pudo escribir '%1': no queda espacio en el disco").arg(target);
    QCOMPARE(desktop.events, (QStringList{QStringLiteral("line: ") + message, QStringLiteral("popup error: Error | ") + message}));
    QCOMPARE(testing::file_bytes(target), earlier_document);
    QCOMPARE(QDir(mount_point).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("laberinto.docx")});
}

void fault_test::read_only_file_system() {
    const QString mount_point = folder_->filePath(QStringLiteral("solo-lectura"));
    const scoped_tmpfs disk(mount_point, QStringLiteral("size=64k,ro"));
    if (!disk.mounted) QSKIP("mounting a file system needs root, and a machine that allows it");

    const QString target = mount_point + QStringLiteral("/laberinto.docx");
    try {
        docx::save_document(target, sample_content(testing::some_mazes(1, 5, 5)));
        QFAIL("saved on a read-only file system");
    } catch (const docx::save_error& failure) {
        // Not a missing permission: no permission would let this folder take a file.
        QCOMPARE(QString::fromStdString(failure.what()),
                 QStringLiteral("no se pudo crear '%1': la carpeta '%2' está en un disco de solo lectura").arg(target, mount_point));
    }
}

void fault_test::folder_made_read_only_during_the_save() {
    if (geteuid() == 0) QSKIP("running as root: folder permissions do not stop this process");
    const QString folder = folder_->path();
    const auto reopen = qScopeGuard([&] { QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner); });
    const auto mazes = testing::some_mazes(2, 21, 21);
    docx::document_content content = sample_content(mazes);
    const auto draw = content.picture_png;
    content.picture_png = [&](int index) {
        if (index == 0) QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return draw(index);
    };
    try {
        docx::save_document(path(), content);
        QFAIL("the save did not report the folder that refused it");
    } catch (const docx::save_error& failure) {
        QCOMPARE(QString::fromStdString(failure.what()),
                 QStringLiteral("no se pudo guardar '%1': no hay permiso para escribir en la carpeta '%2'").arg(path(), folder));
    }
    QCOMPARE(testing::file_bytes(path()), earlier_document);
}

void fault_test::working_folder_deleted() {
    const QString previous = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    QTemporaryDir doomed;
    QVERIFY(QDir::setCurrent(doomed.path()));
    QVERIFY(QDir(doomed.path()).removeRecursively());

    testing::recording_desktop desktop;
    worksheet::save_mazes_to_word(testing::some_mazes(2, 51, 51), QStringLiteral("Prueba"), desktop.services());
    // The folder is named as it was, although it is gone.
    const QString message = QStringLiteral("Error al guardar el documento: no se pudo crear '%1/laberinto.docx': "
                                           "la carpeta '%1' no existe")
                                .arg(doomed.path());
    QCOMPARE(desktop.events, (QStringList{QStringLiteral("line: ") + message, QStringLiteral("popup error: Error | ") + message}));
}

QTEST_GUILESS_MAIN(fault_test)
#include "fault_test.moc"
