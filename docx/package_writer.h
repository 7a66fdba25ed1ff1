// The package writer behind save_document, open to tests that need a device of their own.
#pragma once

#include <QIODevice>

#include "docx/document.h"

namespace docx {

// Streams `content` as a zip package into `device`, which is open for writing. Throws
// save_error naming `file_label` when the device refuses a write; exceptions from the
// content's callbacks propagate unchanged. The device's contents are then unusable.
void write_package(QIODevice& device, const QString& file_label, const document_content& content);

}  // namespace docx
