/*
 * Records desktop requests as lines of one shared list, so a test can check their order across
 * pop-ups, opens and output. The callbacks hold a pointer to the recorder, which must outlive them
 * and not move.
 */
#include "recording_desktop.h"

namespace testing {

worksheet::desktop_services recording_desktop::services() {
    worksheet::desktop_services services;
    services.show_popup = [this](worksheet::popup_kind kind, const QString& first, const QString& second) {
        const QString name = kind == worksheet::popup_kind::error ? QStringLiteral("error") : QStringLiteral("information");
        events << QStringLiteral("popup %1: %2 | %3").arg(name, first, second);
        // Thrown after recording, so a failing pop-up still shows in the list.
        if (popup_fails) throw std::runtime_error("la ventana emergente falló");
    };
    services.open_file = [this](const QString& path, worksheet::open_failure_callback on_failure) {
        events << QStringLiteral("open: ") + path;
        if (open_fails) on_failure(no_application);
        else open_failure = std::move(on_failure);
    };
    services.write_line = [this](const QString& line) { events << QStringLiteral("line: ") + line; };
    return services;
}

}  // namespace testing
