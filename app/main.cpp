// The maze worksheet generator: one window, in Spanish, until the user leaves.
#include <QApplication>
#include <QIcon>
#include <QTranslator>

#include "app/desktop.h"
#include "app/focus_style.h"
#include "app/generator_window.h"
#include "app/standard_streams.h"

int main(int argc, char** argv) {
    app::guard_standard_streams();  // before the display connection takes a closed descriptor's place
    QApplication application(argc, argv);
    // The menu entry's name, which is how a dock knows the window for its launcher: on X11 as
    // the window's class (and the entry's StartupWMClass), on Wayland as the app id.
    QApplication::setApplicationName(QStringLiteral(LABERINTOS_APP_ID));
    QGuiApplication::setDesktopFileName(QStringLiteral(LABERINTOS_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(LABERINTOS_APP_ID), QIcon(QStringLiteral(":/icon.png"))));
    QApplication::setStyle(new app::focus_marking_style);  // owned by the application

    QTranslator qt_spanish;
    app::install_spanish_translations(qt_spanish);  // without it, Qt's few own texts stay in English

    app::generator_window window(app::real_services);
    window.show();
    const int status = QApplication::exec();
    // A line still waiting for a blocked standard output gets a moment, never the exit itself.
    app::finish_diagnostic_lines(std::chrono::milliseconds(250));
    return status;
}
