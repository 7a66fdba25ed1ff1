#include "app/request_progress.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <array>

namespace app {
namespace {

using worksheet::work_stage;

constexpr qint64 dialog_delay_ms = 500;
// Often enough that the window answers and a cancel acts at once, rarely enough to cost nothing.
constexpr qint64 update_interval_ms = 50;
constexpr int bar_steps = 1000;
const QString dialog_title = QStringLiteral("Generando laberintos");

// The share of a request's time that each stage takes, in the order the stages run: measured
// with bench/stage_costs on 3,000 and 30,000 pages of 21 x 21 and 51 x 51 (the mazes take 3 %
// at 21 x 21 and 11 % at 51 x 51; the rest hardly depends on the size).
struct stage_weight {
    work_stage stage;
    int weight;
};
constexpr std::array stage_weights{
    stage_weight{work_stage::generating_mazes, 7},
    stage_weight{work_stage::writing_pages, 36},
    stage_weight{work_stage::drawing_pictures, 55},
    stage_weight{work_stage::finishing, 2},
};

QString stage_text(work_stage stage, std::int64_t done, std::int64_t total) {
    switch (stage) {
        case work_stage::generating_mazes: return QStringLiteral("Generando los laberintos: %1 de %2").arg(done).arg(total);
        case work_stage::writing_pages: return QStringLiteral("Preparando las páginas: %1 de %2").arg(done).arg(total);
        case work_stage::drawing_pictures: return QStringLiteral("Guardando las páginas: %1 de %2").arg(done).arg(total);
        case work_stage::finishing: return QStringLiteral("Terminando de guardar el documento…");
        case work_stage::writing_to_disk: return QStringLiteral("Escribiendo en el disco…");
    }
    return {};
}

// Wide enough for every text the dialog will show for `total` pages, and for its title in the
// window manager's frame (whose font is not ours to know: the bold form of the window's font,
// with room for the frame's buttons, is near enough).
int dialog_width(const QProgressDialog& dialog, std::int64_t total) {
    const QFontMetrics metrics(dialog.font());
    int text = 0;
    for (const work_stage stage : {work_stage::generating_mazes, work_stage::writing_pages,
                                   work_stage::drawing_pictures, work_stage::finishing, work_stage::writing_to_disk}) {
        text = std::max(text, metrics.horizontalAdvance(stage_text(stage, total, total)));
    }
    QFont title_font = dialog.font();
    title_font.setBold(true);
    const int title = QFontMetrics(title_font).horizontalAdvance(dialog_title) + 160;
    return std::max({text + 80, title, dialog.sizeHint().width()});
}

// The bar is heard by its name, and the dialog says how to stop: its button is out of the Tab
// order, so that Return never cancels, and a keyboard user would not find it.
void describe_for_screen_readers(QProgressDialog& dialog) {
    const QString escape_cancels = QStringLiteral("Pulse Escape para cancelar.");
    dialog.setAccessibleDescription(escape_cancels);
    if (auto* bar = dialog.findChild<QProgressBar*>()) bar->setAccessibleName(QStringLiteral("Progreso de los laberintos"));
    if (auto* cancel = dialog.findChild<QPushButton*>()) {
        cancel->setAccessibleDescription(escape_cancels);
        cancel->setToolTip(QStringLiteral("Cancelar (Escape)"));
    }
}

}  // namespace

double request_share(work_stage stage, std::int64_t done, std::int64_t total) {
    int before = 0, all = 0, own = 0;
    bool reached = false;
    for (const stage_weight& row : stage_weights) {
        all += row.weight;
        if (row.stage == stage) {
            reached = true;
            own = row.weight;
        } else if (!reached) {
            before += row.weight;
        }
    }
    const double part = total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0) : 0.0;
    return (before + own * part) / all;
}

request_progress::request_progress(QWidget& window) : window_(window) { started_.start(); }

request_progress::~request_progress() { finish(); }

worksheet::progress_callback request_progress::callback() {
    return [this](work_stage stage, std::int64_t done, std::int64_t total) { return report(stage, done, total); };
}

bool request_progress::report(work_stage stage, std::int64_t done, std::int64_t total) {
    if (cancelled_) return false;
    if (finished_) return true;
    if (!busy_cursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busy_cursor_ = true;
    }
    // A wait for the disk comes between the steps of the stage that is running: it is told, but
    // it is no part of the request's share. A report of a stage that has already given way to a
    // later one is a sign of life, not a step back: the bar and its text stay where they are.
    // Where the request stands is kept from every report, shown or not, so that a dialog that
    // first shows during a wait for the disk starts there rather than at nothing.
    const bool disk_wait = stage == work_stage::writing_to_disk;
    const bool moves_on = !disk_wait && stage >= furthest_stage_;
    if (moves_on) {
        furthest_stage_ = stage;
        bar_value_ = std::max(bar_value_, static_cast<int>(request_share(stage, done, total) * bar_steps));
    }
    // The end of the request is shown however soon it comes after the last update.
    const bool at_the_end = stage == work_stage::finishing && total > 0 && done >= total;
    if (!at_the_end && since_update_.isValid() && since_update_.elapsed() < update_interval_ms) return true;
    since_update_.start();
    if (started_.elapsed() < dialog_delay_ms) {
        // Short requests show no dialog; until one shows, the window is painted, and what the
        // user types waits for it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !cancelled_;
    }
    if (!dialog_) show_dialog(total);
    dialog_->setValue(bar_value_);
    if (disk_wait || moves_on) dialog_->setLabelText(stage_text(stage, done, total));
    QApplication::processEvents();  // draw the dialog and let "Cancelar" be pressed
    // Escape reaches the dialog as its own shortcut, which marks it cancelled without a signal.
    if (dialog_ && dialog_->wasCanceled()) cancelled_ = true;
    return !cancelled_;
}

void request_progress::show_dialog(std::int64_t total) {
    dialog_ = std::make_unique<QProgressDialog>(&window_);
    dialog_->setWindowTitle(dialog_title);
    // The dialog's own button, made a button that no key reaches: Return pressed again must not
    // cancel the request. (Giving the dialog a button of ours would add a second Escape
    // shortcut, and two make Escape do nothing.)
    dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
    if (auto* cancel_button = dialog_->findChild<QPushButton*>()) {
        cancel_button->setAutoDefault(false);
        cancel_button->setDefault(false);
        cancel_button->setFocusPolicy(Qt::NoFocus);
    }
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setRange(0, bar_steps);
    dialog_->setLabelText(stage_text(work_stage::generating_mazes, total, total));
    describe_for_screen_readers(*dialog_);
    // Escape, the cancel button and the frame's close button all end here.
    QObject::connect(dialog_.get(), &QProgressDialog::canceled, &window_, [this] { cancelled_ = true; });
    QObject::connect(dialog_.get(), &QDialog::rejected, &window_, [this] { cancelled_ = true; });

    dialog_->ensurePolished();  // measured in the fonts and style it will be shown in
    dialog_->setFixedWidth(dialog_width(*dialog_, total));
    dialog_->adjustSize();
    QRect frame = dialog_->frameGeometry();
    frame.moveCenter(window_.frameGeometry().center());
    if (const QScreen* screen = window_.screen()) {
        // Keep the title bar on the screen even when the window is partly off it.
        const QRect room = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height())));
    }
    dialog_->move(frame.topLeft());
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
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
