// The maze worksheet generator: one window, in Spanish, until the user leaves.
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <QTranslator>

#include <chrono>

#include "app/desktop.h"
#include "app/focus_style.h"
#include "app/generator_window.h"
#include "app/standard_streams.h"

namespace {

// The program's own drawings, one for each size that a title bar, a task bar or a dock asks
// for: the same as the installed icon theme has, without searching a theme for them.
QIcon program_icon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 256}) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

// Gives the application its icon once `window` has first been painted (or after half a second,
// should it not be shown on screen yet): decoding the drawings would hold back the window's first
// painting by several milliseconds, and no one sees an icon sooner than the window.
class icon_after_first_paint : public QObject {
public:
    explicit icon_after_first_paint(QWidget& window) : QObject(&window) {
        window.installEventFilter(this);
        QTimer::singleShot(std::chrono::milliseconds(500), this, &icon_after_first_paint::give_icon);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // From the event loop, once the painting has reached the screen.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &icon_after_first_paint::give_icon);
        }
        return false;
    }

private:
    void give_icon() {
        QApplication::setWindowIcon(program_icon());
        deleteLater();
    }
};

}  // namespace

int main(int argc, char** argv) {
    app::guard_standard_streams();  // before the display connection takes a closed descriptor's place
    QApplication application(argc, argv);
    // The menu entry's name, which is how a dock knows the window for its launcher: on X11 as
    // the window's class (and the entry's StartupWMClass), on Wayland as the app id.
    QApplication::setApplicationName(QStringLiteral(LABERINTOS_APP_ID));
    QGuiApplication::setDesktopFileName(QStringLiteral(LABERINTOS_APP_ID));
    QApplication::setStyle(new app::focus_marking_style);  // owned by the application

    QTranslator qt_spanish;
    app::install_spanish_translations(qt_spanish);  // without it, Qt's few own texts stay in English

    app::generator_window window(app::real_services);
    new icon_after_first_paint(window);  // owned by the window
    window.show();
    const int status = QApplication::exec();
    // A line still waiting for a blocked standard output gets a moment, never the exit itself.
    app::finish_diagnostic_lines(std::chrono::milliseconds(250));
    return status;
}
