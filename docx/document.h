// A small, streaming writer of WordprocessingML (.docx) documents.
//
// The caller describes the document as a page set-up, its properties, a function that emits
// the body paragraph by paragraph, and a function that supplies each placed picture's PNG
// bytes. save_document streams all of it into the zip package as it is produced, so memory
// does not grow with the length of the document, and replaces the target file only once the
// whole package is written and on disk (file_replace/replacement_file.h says how, and when the
// file is copied over the earlier one in place, the one way a failure can still damage it).
// The writer knows nothing of what the document is about.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace docx {

// The file could not be written: the message says which file and why, in Spanish.
class save_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::int64_t emu_per_inch = 914400;

// Twips (1/1440 in) nearest to a length in centimetres. Example: twips_from_cm(2.5) == 1417.
constexpr int twips_from_cm(double cm) { return static_cast<int>(cm * 1440.0 / 2.54 + 0.5); }

struct page_setup {
    int width_twips = 11906;  // A4 portrait
    int height_twips = 16838;
    int margin_top_twips = 1417;
    int margin_bottom_twips = 1417;
    int margin_left_twips = 1417;
    int margin_right_twips = 1417;
};

struct document_properties {
    QString title;                             // core property dc:title
    QString language = QStringLiteral("es-ES");  // spelling language of all text
    QString application;                       // extended property Application
};

enum class alignment { start, center };

struct paragraph_format {
    alignment align = alignment::start;
    bool page_break_before = false;  // the paragraph opens a new page (a break ahead of its text)
    bool keep_with_next = false;     // never separated from the next paragraph by a page end
    bool right_to_left = false;      // Hebrew, Arabic...: the paragraph's ends swapped, its text run right to left
};

struct pixel_size {
    int width = 0;
    int height = 0;
};

class body_writer;  // docx/body_writer.h

// What the writer is doing when it calls document_content::working.
enum class save_phase {
    relationships,    // the relationships of the document part, one a picture
    completing,       // the end of the package
    writing_to_disk,  // waiting for the disk to take the file, every few tens of milliseconds
};

struct document_content {
    document_properties properties;
    page_setup page;
    // Emits every paragraph of the body, in order. May throw: nothing is then saved.
    std::function<void(body_writer&)> write_body;
    // The PNG bytes of picture `index`, asked once per picture, in order, after the body.
    // Pictures with identical bytes are stored once. May throw: nothing is then saved.
    std::function<QByteArray(int index)> picture_png;
    // Called now and then while the writer works on its own between the callbacks above, which
    // for a long document takes a while: as it writes the relationships of the document part
    // (one a picture), as it completes the package, and while it waits for the disk (which
    // then works on a thread of its own); and once more just before the file takes the
    // document's place. May throw to abandon the save, the earlier document then as it was.
    // May be empty.
    std::function<void(save_phase phase)> working;
};

// Writes `content` as a .docx package to `path`, replacing any file there only when the whole
// package is on disk. Throws save_error, naming the document by its absolute path, when the
// file cannot be written; an earlier file is then as it was, unless the failure came while it
// was being copied over in place, which the message says. When the disk does not confirm the
// document's new name, save_error says that it was saved but may not survive a power cut. An
// exception from write_body, picture_png or working propagates unchanged, with nothing saved.
void save_document(const QString& path, const document_content& content);

}  // namespace docx
