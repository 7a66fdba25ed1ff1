// The system's error numbers in the words of a save's messages, in Spanish.
//
// The system's own texts are English; a Spanish sentence must not carry them. Errors that
// concern the folder (a missing folder, one that refuses new files) name it. Nothing fails.
#pragma once

#include <QString>

namespace file_replace {

// Why a call on the document in `folder` failed with `error` (an errno value).
// Example: system_error_reason(ENOSPC, "/home/ana") == "no queda espacio en el disco".
QString system_error_reason(int error, const QString& folder);

}  // namespace file_replace
