#include "app/alert_box.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace app {
namespace {

// Asks the window system to give `box` the keyboard, once the events already waiting have been
// read: on X11 the request then carries the time of the latest click, which a window manager
// that prevents focus stealing would otherwise hold against it.
void activate_soon(QMessageBox& box) {
    QTimer::singleShot(0, &box, [&box] {
        if (box.isVisible() && !box.isActiveWindow()) box.activateWindow();
    });
}

// The label that shows `text`, made to show it as plain text: a path or a failure's reason is
// never markup.
QLabel* label_showing(QMessageBox& box, const QString& text) {
    for (auto* label : box.findChildren<QLabel*>()) {
        if (label->text() == text) {
            label->setTextFormat(Qt::PlainText);
            return label;
        }
    }
    return nullptr;
}

}  // namespace

void show_alert(QWidget& window, worksheet::popup_kind kind, const QString& first, const QString& second) {
    const auto icon = kind == worksheet::popup_kind::error ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(icon, first, first, QMessageBox::NoButton, &window);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(second);
    if (QLabel* heading = label_showing(box, first)) {
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
    }
    if (QLabel* message = label_showing(box, second)) {
        // The box sizes itself to the first text, and a wrapped second text would then run to
        // a narrow column: a short message (the success, at 65 characters) keeps to one line,
        // a long one wraps at about seventy-two.
        const QFontMetrics metrics(message->font());
        int longest_line = 0;
        for (const QString& line : second.split(u'\n')) longest_line = std::max(longest_line, metrics.horizontalAdvance(line));
        message->setMinimumWidth(std::min(longest_line + 2, metrics.averageCharWidth() * 72));
    }
    box.setDefaultButton(box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole));
    box.setWindowModality(Qt::WindowModal);
    // A window-modal message box is made a sheet, which Qt's Wayland frame does not decorate:
    // no border, no title. An ordinary dialog gets both, on every platform.
    box.setWindowFlags((box.windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);

    // A click on the blocked window makes the window manager activate it, and the box would
    // stay up without the keyboard: whenever the window takes it, it goes back to the box.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &box, [&box, &window](QWindow* focused) {
        if (focused && focused == window.window()->windowHandle()) activate_soon(box);
    });
    activate_soon(box);  // and it has it from the start, even if the window manager was slow
    box.exec();
}

}  // namespace app
