// What the tests of where a save writes share: a small document, the failure of a save, and
// whether a file holds the new document.
#pragma once

#include <QString>

#include <exception>

#include "docx/body_writer.h"
#include "docx/document.h"
#include "docx/save_with_calls.h"
#include "support/package_reader.h"

namespace testing {

// A document of one heading, "Nuevo".
inline docx::document_content small_content() {
    docx::document_content content;
    content.write_body = [](docx::body_writer& body) { body.heading(QStringLiteral("Nuevo"), {}); };
    return content;
}

// The reason of a failed save of `path`, or an empty text when it was saved.
inline QString save_failure(const QString& path, const file_replace::file_system_calls& calls = {},
                            const docx::document_content& content = small_content()) {
    try {
        docx::save_document(path, content, calls);
        return {};
    } catch (const std::exception& failure) {
        return QString::fromStdString(failure.what());
    }
}

// Whether the file at `path` is a package holding small_content().
inline bool holds_new_document(const QString& path) {
    const auto package = testing::read_package(path);
    return package && testing::read_body(*package).paragraphs.front().text == QStringLiteral("Nuevo");
}

// What a test's earlier document holds.
inline const QByteArray earlier("trabajo de ayer");

}  // namespace testing
