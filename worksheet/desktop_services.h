// The effects that the worksheet and the request handling need from the desktop, as callbacks:
// the program fills them with real pop-ups, the desktop's open request and standard output;
// tests fill them with a recorder.
#pragma once

#include <QString>

#include <functional>

namespace worksheet {

enum class popup_kind { error, information };

// Why the desktop could not open a document: `reason` in plain words, for the person;
// `detail` naming the document by its absolute path and the program with its exit code, for
// the diagnostic line.
struct open_failure {
    QString reason;
    QString detail;
};
using open_failure_callback = std::function<void(const open_failure& failure)>;

struct desktop_services {
    // Shows a pop-up with a first text (its title) and a second text (its message); returns
    // when the user has dismissed it.
    std::function<void(popup_kind kind, const QString& first, const QString& second)> show_popup;
    // Asks the desktop to open `path` with the application associated with its type, without
    // waiting for it; when the opener cannot start or fails, now or later, calls `on_failure`
    // with why, in Spanish. Never throws.
    std::function<void(const QString& path, open_failure_callback on_failure)> open_file;
    // Writes `line` and a line break to standard output, in one write.
    std::function<void(const QString& line)> write_line;
};

}  // namespace worksheet
