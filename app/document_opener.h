// Asks the desktop to open a document, and notices when it could not.
//
// QDesktopServices only says that a launcher started. document_opener starts the desktop's
// opener itself (xdg-open, which exits 3 or 4 when nothing can open the file) with the
// document's absolute path, without a shell, and watches its exit through the event loop for
// its first seconds: a failure is reported to the request's callback, in plain Spanish for the
// person and with the program and its exit code for the diagnostic line.
// A request never waits for the opener, and nothing this object or the program does on its
// way out ends the opener or the application it opened: each run is
// `setsid --fork --wait COMMAND... ABSPATH`, so that only setsid is this program's child.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

#include "worksheet/desktop_services.h"

class QProcess;

namespace app {

class document_opener : public QObject {
    Q_OBJECT

public:
    using failure_callback = worksheet::open_failure_callback;

    // The desktop's opener: the path follows it as the last argument.
    static QStringList desktop_command() { return {QStringLiteral("xdg-open")}; }

    // An opener that runs `command` (a program and its first arguments; the document's path is
    // appended) and watches each run for `watch` at most. Owned by `parent`.
    explicit document_opener(QObject* parent, QStringList command = desktop_command(),
                             std::chrono::milliseconds watch = std::chrono::seconds(10));
    // Stops watching the runs still watched, leaving them running.
    ~document_opener() override;

    // Starts the command on the absolute path of `path` and returns at once. When it cannot
    // start, exits with a non-zero code or is killed while watched, `on_failure` is called
    // later from the event loop, at most once, with why: a reason without names or numbers
    // ("ninguna aplicación del escritorio pudo abrirlo") and a detail ("no se pudo abrir
    // '<absolute path>': ... (xdg-open terminó con el código 3)"); it is never called once the
    // watch is over or this object is gone. Never throws.
    void open(const QString& path, failure_callback on_failure);
    // True while a run is still watched, so a report may still come.
    bool watching() const;

private:
    // Ends the watch of `run` without touching the opener it started.
    void stop_watching(QProcess* run);
    // Calls `on_failure` from the event loop, so that a pop-up it shows never runs inside a
    // QProcess signal; a failure it throws ends there.
    void report(failure_callback on_failure, worksheet::open_failure failure);

    QStringList command_;
    std::chrono::milliseconds watch_;
    QList<QProcess*> runs_;  // the runs still watched, children of this opener
};

}  // namespace app
