// How often a long request shows a sign of life, and how soon it stops once cancelled:
//   request_latency [PAGES]            the longest wait between two progress reports, by stage
//   request_latency PAGES STAGE SHARE  cancels when STAGE (0 mazes, 1 pages, 2 pictures,
//                                      3 finishing, 4 disk) is SHARE (0..1) done; prints how
//                                      long the request took to end after that
// The window repaints and reads "Cancelar" only at those reports, so their gaps are what a
// user sees. Pages are 51 x 51; the document goes to a temporary folder.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "app/request_handler.h"

using worksheet::work_stage;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const long pages = argc > 1 ? std::atol(argv[1]) : 300000;
    const int cancel_stage = argc > 3 ? std::atoi(argv[2]) : -1;
    const double cancel_share = argc > 3 ? std::atof(argv[3]) : 0;
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    QElapsedTimer clock;
    clock.start();
    constexpr std::size_t stages = 5;
    std::array<qint64, stages> longest_gap{};  // nanoseconds, by the stage of the later report
    std::array<long, stages> reports{};
    qint64 last = 0;
    qint64 cancelled_at = -1;
    const worksheet::progress_callback progress = [&](work_stage stage, std::int64_t done, std::int64_t total) {
        const qint64 now = clock.nsecsElapsed();
        const auto s = static_cast<std::size_t>(stage);
        longest_gap[s] = std::max(longest_gap[s], now - last);
        if (now - last > 100'000'000) {  // longer than a user should wait for a sign of life
            std::printf("  a wait of %.1f ms before report %lld of %lld of stage %zu\n", static_cast<double>(now - last) / 1e6,
                        static_cast<long long>(done), static_cast<long long>(total), s);
        }
        ++reports[s];
        last = now;
        if (static_cast<int>(stage) == cancel_stage && static_cast<double>(done) >= cancel_share * static_cast<double>(total)) {
            if (cancelled_at < 0) cancelled_at = now;
            return false;
        }
        return true;
    };
    worksheet::desktop_services quiet{[](auto, const auto&, const auto&) {}, [](const auto&, const auto&) {},
                                      [](const QString& line) { std::printf("%s\n", qPrintable(line)); }};
    const app::field_values fields{QStringLiteral("Ayuda al pez a llegar al agua"), QString::number(pages),
                                   QStringLiteral("51"), QStringLiteral("51")};
    app::handle_generate_request(fields, app::standard_services(quiet), progress);
    const qint64 end = clock.nsecsElapsed();

    const char* names[stages] = {"mazes", "pages", "pictures", "finishing", "disk"};
    constexpr double goal_microseconds = 80;
    const double per_page = static_cast<double>(end) / 1e3 / static_cast<double>(pages);
    std::printf("%ld pages in %.2f s: %.1f us a page of 51x51 (goal at most %.0f us): %s\n", pages,
                static_cast<double>(end) / 1e9, per_page, goal_microseconds, per_page <= goal_microseconds ? "met" : "missed");
    for (std::size_t s = 0; s < stages; ++s) {
        std::printf("  %-9s %8ld reports, longest wait before one %.1f ms\n", names[s], reports[s],
                    static_cast<double>(longest_gap[s]) / 1e6);
    }
    std::printf("  after the last report: %.1f ms\n", static_cast<double>(end - last) / 1e6);
    if (cancelled_at >= 0) {
        std::printf("  cancelled in %s: ended %.1f ms later\n", names[cancel_stage], static_cast<double>(end - cancelled_at) / 1e6);
    }
    return 0;
}
