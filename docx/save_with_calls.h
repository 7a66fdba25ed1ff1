// save_document over a seam of its system calls, for tests that make them fail on purpose.
#pragma once

#include <QString>

#include "docx/document.h"
#include "file_replace/replacement_file.h"

namespace docx {

// save_document, making its system calls through `calls`; what links this must link
// file_replace too.
void save_document(const QString& path, const document_content& content, const file_replace::file_system_calls& calls);

}  // namespace docx
