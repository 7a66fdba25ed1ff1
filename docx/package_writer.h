// The package writer behind save_document, open to tests that need a device of their own.
#pragma once

#include <QIODevice>

#include "docx/document.h"
#include "docx/document_file.h"

namespace docx {

// Streams `content` as a zip package into `device`, which is open for writing. Throws
// save_error naming `file_label` when the device refuses a write; exceptions from the
// content's callbacks propagate unchanged. The device's contents are then unusable.
void write_package(QIODevice& device, const QString& file_label, const document_content& content);

// save_document, making its system calls through `calls`; tests pass calls that fail on purpose.
void save_document(const QString& path, const document_content& content, const file_system_calls& calls);

}  // namespace docx
