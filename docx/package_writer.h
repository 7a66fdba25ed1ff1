// The package writer behind save_document, open to tests that need a device of their own.
#pragma once

#include <QIODevice>
#include <QSaveFile>

#include <functional>
#include <memory>

#include "docx/document.h"

namespace docx {

// Streams `content` as a zip package into `device`, which is open for writing. Throws
// save_error naming `file_label` when the device refuses a write; exceptions from the
// content's callbacks propagate unchanged. The device's contents are then unusable.
void write_package(QIODevice& device, const QString& file_label, const document_content& content);

// Makes the not yet opened file that a save writes through; tests pass one that fails on purpose.
using save_file_factory = std::function<std::unique_ptr<QSaveFile>(const QString& path)>;

// save_document, writing through the file that `make_file` returns for `path`.
void save_document(const QString& path, const document_content& content, const save_file_factory& make_file);

}  // namespace docx
