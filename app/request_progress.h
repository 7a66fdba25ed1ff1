// Feedback for one request: a busy cursor while it works and, once it has lasted half a
// second, a modal progress dialog with the stage, its steps done and a "Cancelar" button.
#pragma once

#include <QElapsedTimer>

#include <cstdint>
#include <memory>

#include "worksheet/progress.h"

class QProgressDialog;
class QWidget;

namespace app {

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

private:

    QWidget& window_;
    QElapsedTimer started_;
    QElapsedTimer since_update_;
    std::unique_ptr<QProgressDialog> dialog_;
    bool busy_cursor_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
};

}  // namespace app
