// Feedback for one request: a busy cursor while it works, the window kept painted, and, once
// it has lasted half a second, a progress dialog over the window with the stage, its steps
// done and a "Cancelar" button.
//
// The dialog is centred over the window and as wide as its longest text from the start. Its
// one bar covers the whole request, each stage weighed by the time it takes, and never goes
// back; its text names the stage that runs and its count. A screen reader hears the bar by its
// name and that Escape cancels. Only a click on "Cancelar", Escape or
// closing the dialog cancel: Return and Enter (a second press of the key that started the
// request) do nothing. The dialog does not block the window, so that the window still hears
// the window manager's close; the window itself ignores input while a request runs.
#pragma once

#include <QElapsedTimer>

#include <cstdint>
#include <memory>

#include "worksheet/progress.h"

class QProgressDialog;
class QWidget;

namespace app {

// The share of the whole request, from 0 to 1, that is done once `done` of `total` steps of
// `stage` are: the earlier stages' weights plus this stage's part of its own.
// Example: request_share(work_stage::generating_mazes, 0, n) == 0.
double request_share(worksheet::work_stage stage, std::int64_t done, std::int64_t total);

class request_progress {
public:
    explicit request_progress(QWidget& window);
    ~request_progress();  // hides the dialog and gives the cursor back
    request_progress(const request_progress&) = delete;
    request_progress& operator=(const request_progress&) = delete;

    // `done` of `total` steps of `stage` are finished. Returns false once the user has cancelled.
    bool report(worksheet::work_stage stage, std::int64_t done, std::int64_t total);
    // report, as the request takes it.
    worksheet::progress_callback callback();
    // Hides the dialog and gives the cursor back for the rest of the request, as before a
    // pop-up: nothing shows behind one. Later reports only answer whether to go on.
    void finish();
    // The user asked to stop: the next report answers false.
    void cancel() { cancelled_ = true; }

private:
    void show_dialog(std::int64_t total);

    QWidget& window_;
    QElapsedTimer started_;
    QElapsedTimer since_update_;
    std::unique_ptr<QProgressDialog> dialog_;
    int bar_value_ = 0;  // never goes back
    worksheet::work_stage furthest_stage_ = worksheet::work_stage::generating_mazes;
    bool busy_cursor_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
};

}  // namespace app
