// The maze worksheet: one page per maze, saved as a .docx document, confirmed, and opened.
//
// Page i of N holds, centred: on page 1 only, the title as a level-1 heading; the label
// "Página i de N"; the maze picture, 6 inches wide. Margins are 2.5 cm on an A4 page. The
// pictures go from memory straight into the document: nothing but the document is written.
#pragma once

#include <QString>

#include <vector>

#include "maze/maze_generator.h"
#include "worksheet/desktop_services.h"
#include "worksheet/progress.h"

class QIODevice;

namespace worksheet {

inline const QString default_filename = QStringLiteral("laberinto.docx");

// Writes `mazes` (at least one, in page order) with `title` (trimmed, not empty) to `filename`,
// replacing an earlier file only once the new one is complete and on disk, then shows the success pop-up
// and, once it has returned, asks the desktop to open the file. The writing of the pages,
// their pictures and the completion of the file are reported to `progress`.
//
// A failed save writes "Error al guardar el documento: " and the reason to standard output and
// shows it in an "Error" pop-up; an earlier file is then as it was, unless the save had to copy
// over it in place and failed during the copy, which the reason says; a failing success pop-up
// writes the same line. A failed open request, reported at once or after this has returned,
// writes the line too, then shows an "Error" pop-up that tells where the document was saved.
// None of these escape. What does escape, with nothing saved: request_cancelled when
// `progress` returns false, and any failure to build a page.
void save_mazes_to_word(const std::vector<maze::maze_grid>& mazes, const QString& title,
                        const desktop_services& desktop, const QString& filename = default_filename,
                        const progress_callback& progress = {});

// The same worksheet streamed as a .docx package into `device`, open for writing, with no
// pop-up and no open request. Throws std::runtime_error when the device refuses data, and
// lets request_cancelled and any failure to build a page escape; the device's contents are
// then unusable.
void write_worksheet(QIODevice& device, const std::vector<maze::maze_grid>& mazes, const QString& title,
                     const progress_callback& progress = {});

}  // namespace worksheet
