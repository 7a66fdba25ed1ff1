#include "app/document_opener.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <utility>

namespace app {
namespace {

// Each run is `setsid --fork --wait COMMAND... ABSPATH` (setsid is util-linux, Essential in
// Debian). Our QProcess's child is then setsid, which starts the opener in a session of its
// own and waits for it: killing setsid, as QProcess does when the watch ends or the program
// quits, leaves the opener and the application it started alone, and a Ctrl+C in the
// terminal does not reach them either. setsid exits with the opener's code, 127 when the
// program was not found, 126 when it could not be run, and the signal's number when it was
// killed.
const QString session_launcher = QStringLiteral("setsid");
const QStringList session_arguments{QStringLiteral("--fork"), QStringLiteral("--wait")};
constexpr int not_found_code = 127;
constexpr int missing_file_code = 2;  // xdg-open: the file is not there
constexpr int not_runnable_code = 126;

// The person reads what went wrong in the desktop's terms; the program's name and its code are
// for whoever reads the diagnostic line.
const QString cannot_start = QStringLiteral("no se pudo poner en marcha el programa del escritorio que abre documentos");

// Why `program` exiting with `code` did not open the document: the reason and its detail
// (after the document's name).
std::pair<QString, QString> exit_reason(const QString& program, int code) {
    const QString numbered = QStringLiteral(" (código %1)").arg(code);
    if (code == not_found_code) {
        return {QStringLiteral("el escritorio no tiene instalado el programa que abre documentos"),
                QStringLiteral("no se encontró el programa %1").arg(program) + numbered};
    }
    if (code == missing_file_code) {
        return {QStringLiteral("el documento ya no estaba en su carpeta"),
                QStringLiteral("el programa %1 no encontró el documento").arg(program) + numbered};
    }
    if (code == not_runnable_code) {
        return {cannot_start, QStringLiteral("no se pudo ejecutar el programa %1").arg(program) + numbered};
    }
    const QString none = QStringLiteral("ninguna aplicación del escritorio pudo abrirlo");
    return {none, none + QStringLiteral(" (%1 terminó con el código %2)").arg(program).arg(code)};
}

}  // namespace

document_opener::document_opener(QObject* parent, QStringList command, std::chrono::milliseconds watch)
    : QObject(parent), command_(std::move(command)), watch_(watch) {}

document_opener::~document_opener() {
    // Without this, each QProcess would warn that it was destroyed while running.
    for (QProcess* run : QList(runs_)) stop_watching(run);
}

void document_opener::open(const QString& path, failure_callback on_failure) {
    // Absolute, so that the opener never reads the name as one of its options either. A working
    // folder whose name is not valid text has no absolute path that survives being text: then
    // the name relative to it, which the opener shares, after "./" for the same reason.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool lost_in_text = QFileInfo(path).isRelative() && !QFileInfo::exists(absolute) && QFileInfo::exists(path);
    const QString argument = lost_in_text ? QStringLiteral("./") + path : absolute;
    const QString failed = QStringLiteral("no se pudo abrir '%1': ").arg(absolute);  // the detail's start
    const QString program = command_.value(0);

    auto* run = new QProcess(this);  // owned by this opener; deleted when its watch ends
    runs_.append(run);
    run->setProgram(session_launcher);
    run->setArguments(session_arguments + command_ + QStringList{argument});
    // No pipe between the opener (nor what it starts) and this program, which may end first;
    // its messages go to our standard error.
    run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run->setStandardInputFile(QProcess::nullDevice());
    run->setStandardOutputFile(QProcess::nullDevice());
    // This program ignores SIGXFSZ to see a file size limit as a failed write; the application
    // that opens the document starts with the default, as from the menu. (Qt resets SIGPIPE.)
    run->setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_DFL); });

    connect(run, &QProcess::errorOccurred, this, [this, run, on_failure, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // a crash ends in finished as well
        const QString detail = QStringLiteral("no se pudo iniciar el programa %1 (%2)").arg(run->program(), run->errorString());
        stop_watching(run);
        report(on_failure, {cannot_start, failed + detail});
    });
    connect(run, &QProcess::finished, this,
            [this, run, on_failure, failed, program](int code, QProcess::ExitStatus status) {
                stop_watching(run);
                if (status == QProcess::CrashExit) {
                    report(on_failure, {QStringLiteral("el programa del escritorio que abre documentos se cerró de forma inesperada"),
                                        failed + QStringLiteral("el programa %1 terminó de forma anormal").arg(program)});
                } else if (code != 0) {
                    const auto [reason, detail] = exit_reason(program, code);
                    report(on_failure, {reason, failed + detail});
                }
            });
    // An opener that fails does so at once; one still running after this is opening the file
    // or is the application's companion for as long as it runs.
    QTimer::singleShot(watch_, run, [this, run] { stop_watching(run); });
    run->start();
}

bool document_opener::watching() const { return !runs_.isEmpty(); }

void document_opener::stop_watching(QProcess* run) {
    if (!runs_.removeOne(run)) return;
    run->disconnect(this);  // so that killing setsid below is no failure to report
    if (run->state() != QProcess::NotRunning) {
        run->kill();
        run->waitForFinished();
    }
    run->deleteLater();
}

void document_opener::report(failure_callback on_failure, worksheet::open_failure failure) {
    QMetaObject::invokeMethod(
        this,
        [on_failure = std::move(on_failure), failure = std::move(failure)] {
            try {
                if (on_failure) on_failure(failure);
            } catch (...) {
                // Nothing may cross the event loop, and the callback was the report.
            }
        },
        Qt::QueuedConnection);
}

}  // namespace app
