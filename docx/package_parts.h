// The fixed parts of a WordprocessingML package, each returned whole as UTF-8 XML; none fails.
// Their entry names are in docx/package_names.h.
#pragma once

#include <QByteArray>

#include "docx/document.h"

namespace docx::parts {

QByteArray content_types();
QByteArray package_relationships();
QByteArray core_properties(const document_properties& properties);
QByteArray app_properties(const document_properties& properties);
QByteArray styles(const document_properties& properties);
QByteArray settings(const document_properties& properties);

}  // namespace docx::parts
