/*
 * Binds the callbacks of worksheet::desktop_services to one window and switches Qt's own texts to
 * Spanish. The pop-up callback keeps a plain reference to the window, so the services must not
 * show a pop-up once it is destroyed.
 */
#include "app/desktop.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include "app/alert_box.h"
#include "app/document_opener.h"
#include "app/standard_streams.h"

namespace app {

bool install_spanish_translations(QTranslator& translator) {
    // Comes before the load, so the default locale is Spanish even when the translation is missing
    // and the result is false.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    if (!translator.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    return QCoreApplication::installTranslator(&translator);
}

worksheet::desktop_services real_desktop(QWidget& window) {
    worksheet::desktop_services desktop;
    desktop.show_popup = [&window](worksheet::popup_kind kind, const QString& first, const QString& second) {
        show_alert(window, kind, first, second);
    };
    auto* opener = new document_opener(&window);  // owned by the window
    // The QPointer becomes null when the window deletes the opener; a later request is then
    // dropped without calling on_failure.
    desktop.open_file = [opener = QPointer(opener)](const QString& path, document_opener::failure_callback on_failure) {
        if (opener) opener->open(path, std::move(on_failure));
    };
    desktop.write_line = write_diagnostic_line;
    return desktop;
}

request_services real_services(QWidget& window) { return standard_services(real_desktop(window)); }

}  // namespace app
