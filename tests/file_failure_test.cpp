// How a save fails in the file layer. Each failure has its Spanish reason, keeps the earlier
// document byte for byte and leaves no other file: a write refused at byte k, a flush to disk
// or the final rename refused, a read-only file system, folder or document.
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/package_writer.h"
#include "docx/save_with_calls.h"
#include "support/fixtures.h"
#include "support/save_fixtures.h"
#include "worksheet/maze_picture.h"

using testing::earlier;
using testing::refuse;
using testing::save_failure;

namespace {

// What makes a save fail.
enum class failing { write_at_byte, flush, rename_onto_a_folder, read_only_file_system, folder_made_read_only, read_only_document };

// A worksheet's pages, `mazes` of them, with their pictures.
docx::document_content pages_content(const std::vector<maze::maze_grid>& mazes) {
    docx::document_content content;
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

constexpr int pages = 700;  // of 51x51: more than a mebibyte of package

}  // namespace

Q_DECLARE_METATYPE(failing)

class file_failure_test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void failed_save_data();
    void failed_save();

private:
    QString path(const QString& name) const { return folder_->filePath(name); }
    std::optional<QTemporaryDir> folder_;
};

void file_failure_test::failed_save_data() {
    QTest::addColumn<failing>("kind");
    QTest::addColumn<qint64>("limit");  // for a refused write: the bytes the system takes first
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");  // %1: the document, %2: its folder
    // A package of more than a mebibyte reaches the system in more than one write.
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    const auto mazes = testing::some_mazes(pages, 51, 51);
    docx::write_package(whole, QStringLiteral("entero.docx"), pages_content(mazes));
    constexpr qint64 mebibyte = 1 << 20;
    QVERIFY(whole.size() > mebibyte + 100);
    const auto row = [](const char* name, failing kind, qint64 limit, int error, const char* message) {
        QTest::newRow(name) << kind << limit << error << QString::fromUtf8(message);
    };
    const auto write_row = [&row](const char* name, qint64 limit, int error, const char* reason) {
        row(name, failing::write_at_byte, limit, error, (QByteArray("no se pudo escribir '%1': ") + reason).constData());
    };
    write_row("the first byte, disk failing", 0, EIO, "error de entrada/salida del disco");
    write_row("inside the first write, disk full", mebibyte / 2, ENOSPC, "no queda espacio en el disco");
    write_row("just past the first write, quota", mebibyte + 10, EDQUOT, "se ha agotado la cuota de disco");
    write_row("the last byte, an unknown error", whole.size() - 1, EXDEV, "error del sistema EXDEV");
    // Quotas on network shares often refuse only at the flush: the save fails, not "¡Éxito!".
    row("the flush, the disk failing", failing::flush, 0, EIO, "no se pudo guardar '%1': error de entrada/salida del disco");
    row("the flush, the disk full", failing::flush, 0, ENOSPC, "no se pudo guardar '%1': no queda espacio en el disco");
    row("the flush, the quota spent", failing::flush, 0, EDQUOT, "no se pudo guardar '%1': se ha agotado la cuota de disco");
    row("a folder takes the name meanwhile", failing::rename_onto_a_folder, 0, 0,
        "no se pudo guardar '%1': ya existe una carpeta con ese nombre");
    // Not a missing permission: no permission would let this folder take a file.
    row("a read-only file system", failing::read_only_file_system, 0, 0,
        "no se pudo crear '%1': la carpeta '%2' está en un disco de solo lectura");
    row("the folder made read-only meanwhile", failing::folder_made_read_only, 0, 0,
        "no se pudo guardar '%1': no hay permiso para escribir en la carpeta '%2'");
    row("a read-only document", failing::read_only_document, 0, 0,
        "no se pudo reemplazar '%1': el documento está protegido contra escritura");
}

void file_failure_test::failed_save() {
    QFETCH(failing, kind);
    QFETCH(qint64, limit);
    QFETCH(int, error);
    QFETCH(QString, message);
    const auto mazes = testing::some_mazes(kind == failing::write_at_byte ? pages : 2, 51, 51);
    docx::document_content content = pages_content(mazes);
    file_replace::file_system_calls calls;
    QString folder = folder_->path();
    std::optional<testing::scoped_tmpfs> read_only_disk;
    const auto reopen = qScopeGuard([&] { chmod(QFile::encodeName(folder_->path()).constData(), 0755); });
    const auto on_first_picture = [&content](auto happen) {
        content.picture_png = [draw = content.picture_png, happen](int index) {
            if (index == 0) happen();
            return draw(index);
        };
    };
    const bool as_root = geteuid() == 0;
    switch (kind) {
        case failing::write_at_byte: calls = writes_fail_after(limit, error); break;
        case failing::flush: calls.sync = [error](int) { return refuse(error); }; break;
        case failing::rename_onto_a_folder:
            on_first_picture([this] { QDir(folder_->path()).mkpath(QStringLiteral("laberinto.docx/dentro")); });
            break;
        case failing::read_only_file_system:
            read_only_disk.emplace(path("solo-lectura"), QStringLiteral("size=64k,ro"));
            if (!read_only_disk->mounted) QSKIP("mounting a file system needs root, and a machine that allows it");
            folder = read_only_disk->point;
            break;
        case failing::folder_made_read_only:
            if (as_root) QSKIP("running as root: folder permissions do not stop this process");
            on_first_picture([this] { chmod(QFile::encodeName(folder_->path()).constData(), 0555); });
            break;
        case failing::read_only_document:
            if (as_root) QSKIP("running as root: file permissions do not stop this process");
            break;
    }
    const QString document = folder + QStringLiteral("/laberinto.docx");
    const bool has_earlier = kind != failing::read_only_file_system && kind != failing::rename_onto_a_folder;
    if (has_earlier) QVERIFY(testing::write_file(document, earlier));
    if (kind == failing::read_only_document) QVERIFY(QFile::setPermissions(document, QFileDevice::ReadOwner));

    QCOMPARE(save_failure(document, calls, content), QString(message).replace(QStringLiteral("%1"), document).replace(QStringLiteral("%2"), folder));
    if (has_earlier) QCOMPARE(testing::file_bytes(document), earlier);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), has_earlier ? QStringList{QStringLiteral("laberinto.docx")} : QStringList{});
}

QTEST_GUILESS_MAIN(file_failure_test)
#include "file_failure_test.moc"
