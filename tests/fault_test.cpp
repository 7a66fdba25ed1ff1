// Saves that fail: a file that refuses to be written at byte k of the package (from the first
// byte to the zip's end record), a rename that fails, a full file system and a working folder
// deleted under the program. Every one ends in a save_error or the save block's line and Error
// pop-up, keeps an earlier document byte for byte, and leaves no other file behind.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/package_writer.h"
#include "support/fixtures.h"
#include "support/package_reader.h"
#include "support/recording_desktop.h"
#include "worksheet/maze_picture.h"
#include "worksheet/worksheet_document.h"

namespace {

struct write_record {
    qint64 position;
    qint64 length;
    qint64 written_before;
};

// A save file that accepts `limit` bytes and refuses every later write; it can record where
// each write landed, so that a row can aim at one region of the package.
class failing_save_file : public QSaveFile {
public:
    failing_save_file(const QString& path, qint64 limit, std::vector<write_record>* writes = nullptr)
        : QSaveFile(path), limit_(limit), writes_(writes) {}

protected:
    qint64 writeData(const char* data, qint64 length) override {
        if (written_ + length > limit_) {
            setErrorString(QStringLiteral("fallo provocado"));
            return -1;
        }
        if (writes_) writes_->push_back({pos(), length, written_});
        written_ += length;
        return QSaveFile::writeData(data, length);
    }

private:
    qint64 limit_;
    std::vector<write_record>* writes_;
    qint64 written_ = 0;
};

docx::document_content sample_content(const std::vector<maze::maze_grid>& mazes) {
    docx::document_content content;
    content.properties.title = QStringLiteral("Prueba");
    content.write_body = [&mazes](docx::body_writer& body) {
        body.heading(QStringLiteral("Prueba"), {});
        for (std::size_t i = 0; i < mazes.size(); ++i) {
            body.paragraph(QStringLiteral("Página %1").arg(i + 1), {.page_break_before = i > 0});
            body.picture_paragraph({1200, 1200}, 6 * docx::emu_per_inch, {});
        }
    };
    content.picture_png = [&mazes](int index) { return worksheet::render_maze_picture(mazes[static_cast<std::size_t>(index)]); };
    return content;
}

const QByteArray earlier_document("el documento de ayer, que nadie debe perder");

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
    void final_rename_fails();
    void file_system_full();
    void working_folder_deleted();

private:
    QString path() const { return folder_->filePath(QStringLiteral("laberinto.docx")); }
    QStringList folder_files() const { return QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden); }

    std::optional<QTemporaryDir> folder_;
};

void fault_test::write_fails_at_byte_data() {
    // Where the regions of a whole package begin, found by writing one in full.
    const auto mazes = testing::some_mazes(3, 51, 51);
    const docx::document_content content = sample_content(mazes);
    std::vector<write_record> writes;
    QTemporaryDir scratch;
    docx::save_document(scratch.filePath(QStringLiteral("entero.docx")), content, [&writes](const QString& target) {
        return std::make_unique<failing_save_file>(target, std::numeric_limits<qint64>::max(), &writes);
    });
    const QByteArray package = testing::file_bytes(scratch.filePath(QStringLiteral("entero.docx")));
    // The count of bytes written by the time the write that lands on `offset` is under way.
    const auto written_at = [&writes](qint64 offset) {
        for (const auto& w : writes) {
            if (w.position <= offset && offset < w.position + w.length) return w.written_before + (offset - w.position);
        }
        return qint64{-1};
    };

    QTest::addColumn<qint64>("limit");
    QTest::newRow("the first byte") << qint64{0};
    QTest::newRow("the first entry's header") << written_at(10);
    QTest::newRow("inside the document part") << written_at(package.indexOf("word/document.xml") + 60);
    QTest::newRow("inside a picture") << written_at(package.indexOf("word/media/image2.png") + 800);
    QTest::newRow("at the central directory") << written_at(package.indexOf("PK\x01\x02") + 4);
    QTest::newRow("at the end record") << written_at(package.indexOf("PK\x05\x06") + 4);
    QTest::newRow("the last byte") << written_at(package.size() - 1);
}

void fault_test::write_fails_at_byte() {
    QFETCH(qint64, limit);
    QVERIFY(limit >= 0);
    const auto mazes = testing::some_mazes(3, 51, 51);
    const auto make_file = [limit](const QString& target) { return std::make_unique<failing_save_file>(target, limit); };
    try {
        docx::save_document(path(), sample_content(mazes), make_file);
        QFAIL("the save did not report the failed write");
    } catch (const docx::save_error& failure) {
        QCOMPARE(QString::fromStdString(failure.what()),
                 QStringLiteral("no se pudo escribir '%1': error de escritura (fallo provocado)").arg(path()));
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
        if (index == 0) {
            QDir(folder_->path()).mkpath(QStringLiteral("laberinto.docx/dentro"));
        }
        return draw(index);
    };
    QVERIFY_THROWS_EXCEPTION(docx::save_error, docx::save_document(path(), content));
    QVERIFY(QFileInfo(path()).isDir());
    QVERIFY(folder_files().isEmpty());  // no temporary file left behind
}

void fault_test::file_system_full() {
    if (geteuid() != 0) QSKIP("mounting a small file system needs root");
    const QString mount_point = folder_->filePath(QStringLiteral("lleno"));
    QVERIFY(QDir().mkpath(mount_point));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=512k", "tmpfs", mount_point});
    if (!mount.waitForFinished() || mount.exitCode() != 0) QSKIP("this machine does not allow mounting a tmpfs");
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mount_point}); });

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

void fault_test::working_folder_deleted() {
    const QString previous = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    QTemporaryDir doomed;
    QVERIFY(QDir::setCurrent(doomed.path()));
    QVERIFY(QDir(doomed.path()).removeRecursively());

    testing::recording_desktop desktop;
    worksheet::save_mazes_to_word(testing::some_mazes(2, 51, 51), QStringLiteral("Prueba"), desktop.services());
    const QString message = QStringLiteral("Error al guardar el documento: no se pudo crear 'laberinto.docx': la carpeta no existe");
    QCOMPARE(desktop.events, (QStringList{QStringLiteral("line: ") + message, QStringLiteral("popup error: Error | ") + message}));
}

QTEST_GUILESS_MAIN(fault_test)
#include "fault_test.moc"
