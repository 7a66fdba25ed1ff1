// Feedback for one request: a busy cursor while it works and, once it has lasted half a
// second, a modal progress dialog with the pages done and a "Cancelar" button.
#pragma once

#include <QElapsedTimer>

#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

namespace app {

class request_progress {
public:
    explicit request_progress(QWidget& window);
    ~request_progress();  // hides the dialog and gives the cursor back
    request_progress(const request_progress&) = delete;
    request_progress& operator=(const request_progress&) = delete;

    // `done` of `total` steps are finished: the first half of the steps generate the mazes,
    // the second half save the pages. Returns false once the user has cancelled.
    bool report(std::int64_t done, std::int64_t total);

private:
    void finish();

    QWidget& window_;
    QElapsedTimer started_;
    QElapsedTimer since_update_;
    std::unique_ptr<QProgressDialog> dialog_;
    bool busy_cursor_ = false;
    bool cancelled_ = false;
};

}  // namespace app
