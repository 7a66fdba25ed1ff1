#include "app/request_progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace app {
namespace {

constexpr qint64 dialog_delay_ms = 500;
constexpr qint64 update_interval_ms = 50;
constexpr int bar_steps = 1000;

}  // namespace

request_progress::request_progress(QWidget& window) : window_(window) { started_.start(); }

request_progress::~request_progress() { finish(); }

bool request_progress::report(std::int64_t done, std::int64_t total) {
    if (cancelled_) return false;
    if (done >= total) {
        finish();  // the pop-ups that follow should not wait behind a busy cursor
        return true;
    }
    if (!busy_cursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busy_cursor_ = true;
    }
    if (started_.elapsed() < dialog_delay_ms) return true;
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(&window_);
        dialog_->setWindowTitle(QStringLiteral("Generando laberintos"));
        dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setRange(0, bar_steps);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    } else if (since_update_.isValid() && since_update_.elapsed() < update_interval_ms) {
        return true;
    }
    since_update_.start();
    const std::int64_t pages = total / 2;
    const QString stage = done <= pages ? QStringLiteral("Generando los laberintos: %1 de %2")
                                        : QStringLiteral("Guardando las páginas: %1 de %2");
    dialog_->setLabelText(stage.arg(done <= pages ? done : done - pages).arg(pages));
    // Drawing and saving a page takes some twenty times as long as generating its maze: give
    // the bar's first tenth to the mazes so that it moves at an even pace.
    const double fraction = done <= pages ? 0.1 * static_cast<double>(done) / static_cast<double>(pages)
                                          : 0.1 + 0.9 * static_cast<double>(done - pages) / static_cast<double>(pages);
    dialog_->setValue(static_cast<int>(fraction * bar_steps));
    QApplication::processEvents();  // draw the dialog and let "Cancelar" be pressed
    if (dialog_->wasCanceled()) {
        cancelled_ = true;
        finish();
        return false;
    }
    return true;
}

void request_progress::finish() {
    dialog_.reset();
    if (busy_cursor_) {
        QApplication::restoreOverrideCursor();
        busy_cursor_ = false;
    }
}

}  // namespace app
