#include "app/request_progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace app {
namespace {

constexpr qint64 dialog_delay_ms = 500;
constexpr qint64 update_interval_ms = 50;
constexpr int bar_steps = 1000;

QString stage_text(worksheet::work_stage stage) {
    switch (stage) {
        case worksheet::work_stage::generating_mazes: return QStringLiteral("Generando los laberintos: %1 de %2");
        case worksheet::work_stage::writing_pages: return QStringLiteral("Preparando las páginas: %1 de %2");
        case worksheet::work_stage::drawing_pictures: return QStringLiteral("Guardando las páginas: %1 de %2");
        case worksheet::work_stage::finishing: return QStringLiteral("Terminando de guardar el documento…");
    }
    return {};
}

}  // namespace

request_progress::request_progress(QWidget& window) : window_(window) { started_.start(); }

request_progress::~request_progress() { finish(); }

worksheet::progress_callback request_progress::callback() {
    return [this](worksheet::work_stage stage, std::int64_t done, std::int64_t total) { return report(stage, done, total); };
}

bool request_progress::report(worksheet::work_stage stage, std::int64_t done, std::int64_t total) {
    if (cancelled_) return false;
    if (finished_) return true;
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
    const QString text = stage_text(stage);
    dialog_->setLabelText(text.contains(QLatin1String("%1")) ? text.arg(done).arg(total) : text);
    // The bar follows the numbers of the label: it is the share of this stage that is done.
    dialog_->setValue(total > 0 ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * bar_steps) : 0);
    QApplication::processEvents();  // draw the dialog and let "Cancelar" be pressed
    if (dialog_->wasCanceled()) {
        cancelled_ = true;
        finish();
        return false;
    }
    return true;
}

void request_progress::finish() {
    finished_ = true;
    dialog_.reset();
    if (busy_cursor_) {
        QApplication::restoreOverrideCursor();
        busy_cursor_ = false;
    }
}

}  // namespace app
