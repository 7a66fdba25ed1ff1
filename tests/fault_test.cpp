// Saves that fail as the save block reports them: a full file system and a working folder
// deleted under the program each end in the save block's line and Error pop-up with the
// system's reason in Spanish, keep an earlier document byte for byte and leave no other file;
// and the package writer reports a refused write with the device's own reason.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "docx/package_writer.h"
#include "support/fixtures.h"
#include "support/recording_desktop.h"
#include "support/save_fixtures.h"
#include "worksheet/worksheet_document.h"

namespace {

// A device that takes `limit` bytes and refuses the rest with its reason, and forgets that
// reason at its next seek, as QFile does.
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

// Where the save block's save fails.
enum class failing_folder { full_disk, deleted };

const QByteArray earlier_document("el documento de ayer, que nadie debe perder");

}  // namespace

Q_DECLARE_METATYPE(failing_folder)

class fault_test : public QObject {
    Q_OBJECT

private slots:
    void save_block_reports_the_failure_data();
    void save_block_reports_the_failure();
    void device_forgetting_its_failure_data();
    void device_forgetting_its_failure();
};

void fault_test::save_block_reports_the_failure_data() {
    QTest::addColumn<failing_folder>("failing");
    QTest::addColumn<QString>("reason");  // after "Error al guardar el documento: "; %1: the folder
    QTest::newRow("a full file system")
        << failing_folder::full_disk << "no se pudo escribir '%1/laberinto.docx': no queda espacio en el disco";
    // The folder is named as it was, although it is gone.
    QTest::newRow("the working folder deleted")
        << failing_folder::deleted << "no se pudo crear '%1/laberinto.docx': la carpeta '%1' no existe";
}

void fault_test::save_block_reports_the_failure() {
    QFETCH(failing_folder, failing);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    std::optional<testing::scoped_tmpfs> disk;
    const QString previous = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    QString where;    // the document's folder
    QString target;   // the path saved to; the default name in the working folder when empty
    std::vector<maze::maze_grid> mazes;
    switch (failing) {
        case failing_folder::full_disk:
            disk.emplace(folder.filePath(QStringLiteral("lleno")), QStringLiteral("size=512k"));
            if (!disk->mounted) QSKIP("mounting a small file system needs root, and a machine that allows it");
            where = disk->point;
            target = where + QStringLiteral("/laberinto.docx");
            QVERIFY(testing::write_file(target, earlier_document));
            mazes = testing::some_mazes(400, 51, 51);
            break;
        case failing_folder::deleted:
            where = folder.path();
            QVERIFY(QDir::setCurrent(where));
            QVERIFY(QDir(where).removeRecursively());
            mazes = testing::some_mazes(2, 51, 51);
            break;
    }
    testing::recording_desktop desktop;
    if (target.isEmpty()) {
        worksheet::save_mazes_to_word(mazes, QStringLiteral("Prueba"), desktop.services());
    } else {
        worksheet::save_mazes_to_word(mazes, QStringLiteral("Prueba"), desktop.services(), target);
    }

    const QString message = QStringLiteral("Error al guardar el documento: ") + reason.arg(where);
    QCOMPARE(desktop.events, (QStringList{QStringLiteral("line: ") + message, testing::failed_save_popup(reason.arg(where))}));
    if (!target.isEmpty()) {
        QCOMPARE(testing::file_bytes(target), earlier_document);
        QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("laberinto.docx")});
    }
}

void fault_test::device_forgetting_its_failure_data() {
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    docx::write_package(whole, QStringLiteral("entero.docx"), testing::small_content());
    QTest::addColumn<qint64>("limit");
    QTest::newRow("the first byte") << qint64{0};
    QTest::newRow("halfway") << whole.size() / 2;
    QTest::newRow("the last byte") << whole.size() - 1;
}

void fault_test::device_forgetting_its_failure() {
    // A file forgets its failure at its next seek, and the zip writer seeks back as it completes
    // its entries: the reason reported must still be the one the failed write gave.
    QFETCH(qint64, limit);
    forgetful_device device(limit);
    try {
        docx::write_package(device, QStringLiteral("prueba.docx"), testing::small_content());
        QFAIL("the refused write went unnoticed");
    } catch (const docx::save_error& failure) {
        QCOMPARE(QString::fromStdString(failure.what()), QStringLiteral("no se pudo escribir 'prueba.docx': no queda espacio en el disco"));
    }
}

QTEST_GUILESS_MAIN(fault_test)
#include "fault_test.moc"
