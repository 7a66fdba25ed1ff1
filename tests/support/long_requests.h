// What the tests of long requests in the real window share: a window whose requests are slow
// enough to show their progress dialog, that records what a user would see behind each pop-up,
// fails at a page when asked to and keeps its first open request's failure for later; a way
// to act inside a request once its dialog shows; and the scratch folder they all run in.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

#include "app/generator_window.h"
#include "support/recording_desktop.h"
#include "support/window_fixtures.h"

namespace testing {

// Makes a temporary folder, removed when the test program ends, the current folder: the
// window writes there. False when it cannot.
inline bool enter_scratch_folder() {
    static QTemporaryDir folder;
    return folder.isValid() && QDir::setCurrent(folder.path());
}

inline constexpr int long_request_pages = 1000;  // with a slowed generator: more than a second

// The window's progress dialog, when one is on screen.
inline QProgressDialog* visible_dialog(QWidget& window) {
    for (auto* dialog : window.findChildren<QProgressDialog*>()) {
        if (dialog->isVisible()) return dialog;
    }
    return nullptr;
}

struct long_requests {
    recording_desktop desktop;
    QStringList popup_states;  // "cursor normal|busy, dialog shown|hidden" behind each pop-up
    int fail_at_page = -1;     // the generator fails at this page; -1: never
    worksheet::open_failure_callback late_open_failure;  // the first open request's

    // Each test starts with no worksheet (nor folder of its name) in the current folder and
    // nothing recorded.
    void start_afresh() {
        QFile::remove(QStringLiteral("laberinto.docx"));
        QDir().rmdir(QStringLiteral("laberinto.docx"));
        *this = {};
    }

    // A window whose generator takes about a millisecond a maze, with the fields set for
    // long_request_pages pages of 5 x 5.
    std::unique_ptr<app::generator_window> make_window() {
        auto window = std::make_unique<app::generator_window>([this](QWidget& parent) {
            app::request_services services = app::standard_services(desktop.services());
            services.generate_maze = [this, calls = 0](int width, int height) mutable {
                QThread::usleep(900);
                if (++calls == fail_at_page) throw std::runtime_error("el generador falló");
                return maze::generate_maze(width, height);
            };
            const auto open = services.desktop.open_file;
            services.desktop.open_file = [this, open](const QString& path, worksheet::open_failure_callback on_failure) {
                open(path, on_failure);
                if (!late_open_failure) late_open_failure = on_failure;
            };
            const auto show = services.desktop.show_popup;
            services.desktop.show_popup = [this, show, &parent](auto kind, const QString& first, const QString& second) {
                popup_states << QStringLiteral("cursor %1, dialog %2")
                                    .arg(QApplication::overrideCursor() ? "busy" : "normal",
                                         visible_dialog(parent) ? "shown" : "hidden");
                show(kind, first, second);
            };
            return services;
        });
        window->show();
        type_into(window->widgets().fields.value("pages"), QString::number(long_request_pages));
        type_into(window->widgets().fields.value("width"), QStringLiteral("5"));
        type_into(window->widgets().fields.value("height"), QStringLiteral("5"));
        return window;
    }

    // Runs `action` once, inside the request that Generar starts, when its dialog is visible;
    // returns whether it ran.
    static bool generate_and_when_dialog_shows(app::generator_window& window,
                                               const std::function<void(QProgressDialog&)>& action) {
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            if (QProgressDialog* dialog = visible_dialog(window); dialog && !ran) {
                ran = true;
                action(*dialog);
            }
        });
        poll.start(20);
        QTest::mouseClick(window.widgets().buttons.value("Generar"), Qt::LeftButton);
        return ran;
    }
};

}  // namespace testing
