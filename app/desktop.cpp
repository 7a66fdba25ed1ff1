#include "app/desktop.h"

#include <QDesktopServices>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QPushButton>
#include <QUrl>

#include <stdexcept>

#include "app/standard_streams.h"

namespace app {

bool install_spanish_translations(QTranslator& translator) {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    if (!translator.load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    return QCoreApplication::installTranslator(&translator);
}

worksheet::desktop_services real_desktop(QWidget& window) {
    worksheet::desktop_services desktop;
    desktop.show_popup = [&window](worksheet::popup_kind kind, const QString& first, const QString& second) {
        const auto icon = kind == worksheet::popup_kind::error ? QMessageBox::Critical : QMessageBox::Information;
        QMessageBox box(icon, first, second, QMessageBox::NoButton, &window);
        box.setDefaultButton(box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole));
        box.setWindowModality(Qt::WindowModal);
        box.exec();
    };
    desktop.open_file = [](const QString& path) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(absolute))) {
            throw std::runtime_error(
                QStringLiteral("ninguna aplicación del escritorio pudo abrir '%1'").arg(absolute).toStdString());
        }
    };
    desktop.write_line = write_diagnostic_line;
    return desktop;
}

request_services real_services(QWidget& window) { return standard_services(real_desktop(window)); }

}  // namespace app
