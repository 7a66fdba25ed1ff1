// A desktop that records what the program asks of it, in order, for tests.
#pragma once

#include <QString>
#include <QStringList>

#include "worksheet/desktop_services.h"

namespace testing {

struct recording_desktop {
    // Every request in order: "popup error|information: <first> | <second>", "open: <path>",
    // "line: <text>".
    QStringList events;
    bool popup_fails = false;
    bool open_fails = false;

    worksheet::desktop_services services();
    QStringList lines() const { return events.filter(QStringLiteral("line: ")); }
    QStringList popups() const { return events.filter(QStringLiteral("popup ")); }
};

}  // namespace testing
