// The program's own memory over one request: the real window (offscreen unless a display is
// chosen), its fields set to PAGES pages of 51 x 51, and one press of "Generar" through the
// real request path and worksheet writer into a temporary folder; only the pop-ups and the
// open request are silenced. Prints the resident size at idle, its peak during the request
// (the kernel's high-water mark, which also covers start-up) and once the request is over,
// each beside its goal:
//   request_memory [PAGES]    (default 100,000)
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/generator_window.h"

namespace {

// A field of /proc/self/status ("VmRSS", "VmHWM") in megabytes, or -1 if it is not there.
double status_megabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string name; status >> name;) {
        if (name == key + ":") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return -1;
}

constexpr long goal_pages = 100000;
constexpr double goal_peak = 100;   // MB at most, for goal_pages pages
constexpr double goal_after = 10;  // MB at most above idle once the request is over

// Lets the window settle: layouts, paints and deferred deletes.
void settle() {
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long pages = argc > 1 ? std::atol(argv[1]) : 100000;
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    worksheet::desktop_services quiet{[](auto, const auto&, const auto&) {}, [](const auto&, const auto&) {},
                                      [](const QString& line) { std::printf("%s\n", qPrintable(line)); }};
    app::generator_window window([&quiet](QWidget&) { return app::standard_services(quiet); });
    window.show();
    settle();
    const double idle = status_megabytes("VmRSS");

    window.widgets().fields.value(QStringLiteral("pages"))->setText(QString::number(pages));
    window.widgets().fields.value(QStringLiteral("width"))->setText(QStringLiteral("51"));
    window.widgets().fields.value(QStringLiteral("height"))->setText(QStringLiteral("51"));
    window.generate();
    settle();
    const double peak = status_megabytes("VmHWM");
    const double after = status_megabytes("VmRSS");

    const char* peak_verdict = pages < goal_pages ? "" : peak <= goal_peak ? ": met" : ": missed";
    std::printf("request of %ld pages of 51x51: idle %.0f MB, peak %.0f MB (goal at most %.0f MB for %ld pages%s), "
                "after %.0f MB, %+.0f MB against idle (goal within %.0f MB: %s)\n",
                pages, idle, peak, goal_peak, goal_pages, peak_verdict, after, after - idle, goal_after,
                after - idle <= goal_after ? "met" : "missed");
    return 0;
}
