// A save and the system beneath it: a process without /proc, a slow disk waited for off the
// caller's thread (and a cancel heard during the wait), a full temporary folder under a copy
// in place, and a flush of the folder that fails after the rename.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "support/fixtures.h"
#include "support/save_fixtures.h"

using testing::calls_for;
using testing::earlier;
using testing::holds_new_document;
using testing::save_failure;
using testing::strategy;

namespace {

// A document of `pictures` stored entries of one mebibyte each, which no compression shrinks:
// a package of more than a flush interval when there are more than 32.
docx::document_content large_content(int pictures) {
    docx::document_content content = testing::small_content();
    content.write_body = [pictures](docx::body_writer& body) {
        body.heading(QStringLiteral("Nuevo"), {});
        for (int i = 0; i < pictures; ++i) body.picture_paragraph({1200, 1200}, docx::emu_per_inch, {}, QStringLiteral("x"));
    };
    content.picture_png = [](int index) {
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        quint32 state = 2463534242u + static_cast<quint32>(index);
        for (char& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<char>(state);
        }
        return bytes;
    };
    return content;
}

// The child's part of the save without /proc: saves into `folder` and says how it went.
[[noreturn]] void save_in_child(const char* folder) {
    const QString failure = save_failure(QDir(QFile::decodeName(folder)).filePath(QStringLiteral("laberinto.docx")));
    std::printf("%s\n", failure.isEmpty() ? "guardado" : qPrintable(failure));
    std::fflush(stdout);
    // Without /proc a leak checker cannot read the process's memory map, and fails at exit.
    std::_Exit(0);
}

}  // namespace

class replace_disk_test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
        QVERIFY(testing::write_file(document(), earlier));
    }

    void a_save_without_proc_takes_a_named_file();
    void a_save_in_a_process_without_proc();
    void a_slow_disk_is_waited_for_off_the_thread_data();
    void a_slow_disk_is_waited_for_off_the_thread();
    void a_copy_in_place_names_the_full_temporary_disk();
    void a_failed_flush_of_the_folder_is_told_data();
    void a_failed_flush_of_the_folder_is_told();

private:
    QString document() const { return folder_->filePath(QStringLiteral("laberinto.docx")); }
    QStringList folder_files() const { return QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden); }
    std::optional<QTemporaryDir> folder_;
};

void replace_disk_test::a_save_without_proc_takes_a_named_file() {
    // An unnamed file would be written whole, then fail to be named: it is not even tried.
    file_replace::file_system_calls calls = calls_for(strategy::named);
    int unnamed_tried = 0;
    calls.open_at = [&unnamed_tried](int folder, const char* name, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE) ++unnamed_tried;
        return ::openat(folder, name, flags, mode);
    };
    QCOMPARE(save_failure(document(), calls), QString());
    QCOMPARE(unnamed_tried, 0);
    QVERIFY(holds_new_document(document()));
    QCOMPARE(folder_files(), QStringList{QStringLiteral("laberinto.docx")});
}

void replace_disk_test::a_save_in_a_process_without_proc() {
    // The same in earnest: a child in a mount namespace of its own with an empty /proc.
    QStringList namespace_options{"--mount", "--propagation", "private"};
    if (geteuid() != 0) namespace_options.prepend(QStringLiteral("--map-root-user"));
    QProcess child;
    child.start(QStringLiteral("unshare"), namespace_options + QStringList{"sh", "-c", "mount -t tmpfs none /proc && exec \"$0\" \"$@\"",
                                                                     QCoreApplication::applicationFilePath(),
                                                                     "--save-in-child", folder_->path()});
    QVERIFY(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    if (child.exitCode() != 0 && said.isEmpty()) {
        QSKIP(qPrintable("no mount namespace to be had here: " + QString::fromUtf8(child.readAllStandardError())));
    }
    QCOMPARE(said, QStringLiteral("guardado"));
    QVERIFY(holds_new_document(document()));
    QCOMPARE(folder_files(), QStringList{QStringLiteral("laberinto.docx")});
}

void replace_disk_test::a_slow_disk_is_waited_for_off_the_thread_data() {
    QTest::addColumn<strategy>("taken");
    QTest::addColumn<int>("pictures");  // of a mebibyte: more than 32 flush along the way
    QTest::addColumn<bool>("cancelled");  // at the first word that the disk is waited for
    QTest::newRow("unnamed file, the last flush") << strategy::unnamed << 0 << false;
    QTest::newRow("unnamed file, cancelled at the last flush") << strategy::unnamed << 0 << true;
    QTest::newRow("named file, cancelled at the last flush") << strategy::named << 0 << true;
    QTest::newRow("unnamed file, a flush along the way") << strategy::unnamed << 40 << false;
    QTest::newRow("unnamed file, cancelled at a flush along the way") << strategy::unnamed << 40 << true;
    QTest::newRow("named file, cancelled at a flush along the way") << strategy::named << 40 << true;
}

void replace_disk_test::a_slow_disk_is_waited_for_off_the_thread() {
    QFETCH(strategy, taken);
    QFETCH(int, pictures);
    QFETCH(bool, cancelled);
    // Each flush takes half a second, as on a USB stick; the flush's thread holds only what it owns.
    auto flushing = std::make_shared<std::atomic<int>>(0);
    file_replace::file_system_calls calls = calls_for(taken);
    calls.sync = [flushing](int fd) {
        ++*flushing;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int result = ::fdatasync(fd);
        --*flushing;
        return result;
    };
    const std::thread::id caller = std::this_thread::get_id();
    docx::document_content content = pictures > 0 ? large_content(pictures) : testing::small_content();
    int heard_while_flushing = 0;
    bool heard_elsewhere = false;
    content.working = [&](docx::save_phase phase) {
        if (phase != docx::save_phase::writing_to_disk) return;
        if (*flushing > 0) ++heard_while_flushing;
        heard_elsewhere = heard_elsewhere || std::this_thread::get_id() != caller;
        if (cancelled) throw std::runtime_error("cancelado por el usuario");
    };

    const QString failure = save_failure(document(), calls, content);
    QCOMPARE(failure, cancelled ? QStringLiteral("cancelado por el usuario") : QString());
    QVERIFY(!heard_elsewhere);
    if (cancelled) {
        QCOMPARE(heard_while_flushing, 1);
        QCOMPARE(testing::file_bytes(document()), earlier);
    } else {
        QVERIFY2(heard_while_flushing >= 3, qPrintable(QString::number(heard_while_flushing)));
        QVERIFY(holds_new_document(document()));
    }
    QCOMPARE(folder_files(), QStringList{QStringLiteral("laberinto.docx")});
    // The flush given up goes on alone to its end; the next row's must not meet it.
    while (*flushing > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void replace_disk_test::a_copy_in_place_names_the_full_temporary_disk() {
    // The folder takes no new files, so the document is first written to the temporary folder,
    // whose disk is full: that disk is the one to blame, not the document's.
    file_replace::file_system_calls calls;
    calls.open_at = [](int, const char*, int, mode_t) {
        errno = EACCES;
        return -1;
    };
    calls.write_at = [](int, const void*, size_t, off_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    QCOMPARE(save_failure(document(), calls),
             QStringLiteral("no se pudo escribir '%1': no queda espacio en el disco de la carpeta temporal '%2'")
                 .arg(document(), QDir::tempPath()));
    QCOMPARE(testing::file_bytes(document()), earlier);
}

void replace_disk_test::a_failed_flush_of_the_folder_is_told_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("failure");
    QTest::newRow("the disk fails") << EIO
                                    << "se guardó '%1', pero el disco no confirmó haberlo escrito (error de entrada/salida "
                                       "del disco): podría perderse si se corta la corriente";
    QTest::newRow("a file system that cannot flush folders") << EINVAL << "";
}

void replace_disk_test::a_failed_flush_of_the_folder_is_told() {
    QFETCH(int, error);
    QFETCH(QString, failure);
    file_replace::file_system_calls calls;
    calls.sync_folder = [error](int) {
        errno = error;
        return -1;
    };
    QCOMPARE(save_failure(document(), calls), failure.isEmpty() ? failure : failure.arg(document()));
    QVERIFY(holds_new_document(document()));  // in place, whatever the disk said
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--save-in-child") save_in_child(argv[2]);
    QCoreApplication application(argc, argv);
    replace_disk_test test;
    return QTest::qExec(&test, argc, argv);
}

#include "replace_disk_test.moc"
