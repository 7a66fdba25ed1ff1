// The one failure the file layer reports.
#pragma once

#include <stdexcept>

namespace file_replace {

// A file could not be made, written or put in place: the message names the file by its
// absolute path and says why, in Spanish ("no se pudo guardar '/home/ana/x.docx': …").
class replace_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace file_replace
