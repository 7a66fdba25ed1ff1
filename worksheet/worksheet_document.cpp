#include "worksheet/worksheet_document.h"

#include <QFileInfo>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/package_writer.h"
#include "worksheet/maze_picture.h"

namespace worksheet {
namespace {

constexpr std::int64_t picture_width_emu = 6 * docx::emu_per_inch;
const QString save_failure_prefix = QStringLiteral("Error al guardar el documento: ");

docx::document_content worksheet_content(const std::vector<maze::maze_grid>& mazes, const QString& title,
                                         const progress_callback& progress) {
    docx::document_content content;
    content.properties.title = title;
    content.properties.application = QStringLiteral("Generador de Laberintos");
    const int margin = docx::twips_from_cm(2.5);
    content.page.margin_top_twips = content.page.margin_bottom_twips = margin;
    content.page.margin_left_twips = content.page.margin_right_twips = margin;

    const auto pages = static_cast<std::int64_t>(mazes.size());
    content.write_body = [&mazes, &title, &progress, pages](docx::body_writer& body) {
        using docx::alignment;
        for (std::int64_t page = 1; page <= pages; ++page) {
            if (page == 1) {
                body.heading(title, {.align = alignment::center, .keep_with_next = true, .right_to_left = title.isRightToLeft()});
            }
            // A page break before each later page's first paragraph: breaks fall between pages only.
            body.paragraph(QStringLiteral("Página %1 de %2").arg(page).arg(pages),
                           {.align = alignment::center, .page_break_before = page > 1, .keep_with_next = true});
            const maze::maze_grid& maze = mazes[static_cast<std::size_t>(page - 1)];
            body.picture_paragraph({picture_pixels, picture_pixels}, picture_width_emu, {.align = alignment::center},
                                   QStringLiteral("Laberinto de %1 × %2 casillas, página %3 de %4")
                                       .arg(maze.width)
                                       .arg(maze.height)
                                       .arg(page)
                                       .arg(pages));
            report_progress(progress, work_stage::writing_pages, page, pages);
        }
    };
    content.picture_png = [&mazes, &progress, pages](int index) {
        QByteArray png = render_maze_picture(mazes[static_cast<std::size_t>(index)]);
        report_progress(progress, work_stage::drawing_pictures, index + 1, pages);
        return png;
    };
    // The relationships of the pictures are written once every picture is: the label stays at
    // the last picture's "N de N" while they are, and the window stays alive.
    content.working = [&progress, pages](docx::save_phase phase) {
        switch (phase) {
            case docx::save_phase::relationships: report_progress(progress, work_stage::drawing_pictures, pages, pages); break;
            case docx::save_phase::completing: report_progress(progress, work_stage::finishing, 0, 1); break;
            case docx::save_phase::writing_to_disk: report_progress(progress, work_stage::writing_to_disk, 0, 1); break;
        }
    };
    return content;
}

// The line "Error al guardar el documento: " + `reason`, then an "Error" pop-up with `shown`.
// A reason as the pop-up shows it, a sentence of its own: "No se pudo crear '…': …."; the
// line's prefix is for standard output, where lines of several kinds meet.
QString as_sentence(const QString& reason) {
    QString sentence = reason;
    if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(u'.')) sentence += u'.';
    return sentence;
}

void report_save_failure(const desktop_services& desktop, const QString& reason, const QString& shown) {
    desktop.write_line(save_failure_prefix + reason);
    try {
        desktop.show_popup(popup_kind::error, QStringLiteral("Error"), shown);
    } catch (const std::exception&) {
        // The line above already reports the failure; a failing pop-up adds nothing to it.
    }
}

// What a failed open request reports: the line with the detail, then an "Error" pop-up that
// tells where the document is and why it did not open. It may run long after the save has
// returned, so it holds copies only.
open_failure_callback open_failure_report(const desktop_services& desktop, const QString& absolute_path) {
    return [desktop, absolute_path](const open_failure& failure) {
        report_save_failure(desktop, failure.detail,
                            QStringLiteral("El documento se ha guardado en '%1', pero no se ha podido abrir: %2.")
                                .arg(absolute_path, failure.reason));
    };
}

}  // namespace

void write_worksheet(QIODevice& device, const std::vector<maze::maze_grid>& mazes, const QString& title,
                     const progress_callback& progress) {
    docx::write_package(device, QStringLiteral("laberinto.docx"), worksheet_content(mazes, title, progress));
}

void save_mazes_to_word(const std::vector<maze::maze_grid>& mazes, const QString& title,
                        const desktop_services& desktop, const QString& filename, const progress_callback& progress) {
    try {
        docx::save_document(filename, worksheet_content(mazes, title, progress));
    } catch (const docx::save_error& failure) {
        const QString reason = QString::fromStdString(failure.what());
        report_save_failure(desktop, reason, as_sentence(reason));
        return;
    }
    // The document is in place: the request has gone all the way, and a cancel now changes nothing.
    if (progress) progress(work_stage::finishing, 1, 1);
    try {
        desktop.show_popup(popup_kind::information, QStringLiteral("¡Éxito!"),
                           QStringLiteral("Los laberintos se han guardado correctamente en 'laberinto.docx'"));
        desktop.open_file(filename, open_failure_report(desktop, QFileInfo(filename).absoluteFilePath()));
    } catch (const std::exception& failure) {
        desktop.write_line(save_failure_prefix + QString::fromStdString(failure.what()));
    }
}

}  // namespace worksheet
