// What the window tests share: the pop-ups and lines they expect, typing into a field as a
// user would, and the worksheet a request left in the current folder.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

#include "support/package_reader.h"

namespace testing {

inline const QString success_popup = QStringLiteral(
    "popup information: ¡Éxito! | Los laberintos se han guardado correctamente en 'laberinto.docx'");
inline const QString open_request = QStringLiteral("open: laberinto.docx");
inline QString error_popup(const QString& text) { return QStringLiteral("popup error: Error | ") + text; }
inline const QString generic_popup = error_popup(QStringLiteral("Ocurrió un error inesperado al generar los laberintos."));

// Replaces the text of `field` with `text`, keystroke by keystroke.
inline void type_into(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// The pages of the worksheet in the current folder, or 0 when there is none.
inline int saved_pages() {
    // Counted by the pictures placed: identical pictures share one media file.
    const auto package = read_package(QStringLiteral("laberinto.docx"));
    if (!package) return 0;
    int pictures = 0;
    for (const body_paragraph& paragraph : read_body(*package).paragraphs) pictures += paragraph.pictures;
    return pictures;
}

}  // namespace testing
