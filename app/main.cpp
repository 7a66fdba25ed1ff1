// The maze worksheet generator: one window, in Spanish, until the user leaves.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/desktop.h"
#include "app/generator_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(app::window_title);

    // Qt's own texts (context menus, standard buttons) in Spanish, whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QTranslator qt_spanish;
    if (qt_spanish.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qt_spanish);
    }

    app::generator_window window(app::real_services);
    window.show();
    return QApplication::exec();
}
