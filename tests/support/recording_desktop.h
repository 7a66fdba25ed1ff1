// A desktop that records what the program asks of it, in order, for tests.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "worksheet/desktop_services.h"

namespace testing {

struct recording_desktop {
    // Every request in order: "popup error|information: <first> | <second>", "open: <path>",
    // "line: <text>".
    QStringList events;
    bool popup_fails = false;
    bool open_fails = false;  // the open request reports no_application at once
    // The failure report of the last open request that did not fail at once, for a test to
    // call later, as an opener that fails after the save has returned does.
    worksheet::open_failure_callback open_failure;
    // What a failing open request reports in these tests.
    inline static const worksheet::open_failure no_application{QStringLiteral("no hay aplicación"),
                                                                QStringLiteral("no se pudo abrir: abridor (código 3)")};

    worksheet::desktop_services services();
    QStringList lines() const { return events.filter(QStringLiteral("line: ")); }
    QStringList popups() const { return events.filter(QStringLiteral("popup ")); }
};

// The Error pop-up of a save that failed with `reason`: the reason as a sentence of its own.
inline QString failed_save_popup(const QString& reason) {
    return QStringLiteral("popup error: Error | ") + reason.left(1).toUpper() + reason.mid(1) + u'.';
}

}  // namespace testing
