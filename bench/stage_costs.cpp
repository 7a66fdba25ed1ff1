// What each stage of a long request costs, as the progress bar's weights are set from:
//   stage_costs PAGES SIZE   a request of PAGES pages of SIZE x SIZE, into a temporary folder
// The time between two progress reports counts for the stage of the later one (a wait for the
// disk for a row of its own), and the time after the last report for finishing.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <tuple>

#include "app/request_handler.h"

using worksheet::work_stage;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const long pages = argc > 1 ? std::atol(argv[1]) : 3000;
    const int size = argc > 2 ? std::atoi(argv[2]) : 51;
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    constexpr std::size_t finishing = static_cast<std::size_t>(work_stage::finishing);
    std::array<qint64, static_cast<std::size_t>(work_stage::writing_to_disk) + 1> spent{};  // nanoseconds, by stage
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    const worksheet::progress_callback progress = [&](work_stage stage, std::int64_t, std::int64_t) {
        const qint64 now = clock.nsecsElapsed();
        spent[static_cast<std::size_t>(stage)] += now - last;
        last = now;
        return true;
    };
    worksheet::desktop_services quiet{[](auto, const auto&, const auto&) {}, [](const auto&, const auto&) {},
                                      [](const QString& line) { std::printf("%s\n", qPrintable(line)); }};
    const app::field_values fields{QStringLiteral("Ayuda al pez a llegar al agua"), QString::number(pages),
                                   QString::number(size), QString::number(size)};
    app::handle_generate_request(fields, app::standard_services(quiet), progress);
    spent[finishing] += clock.nsecsElapsed() - last;  // from the last report to the end

    qint64 total = 0;
    for (const qint64 t : spent) total += t;
    const char* names[] = {"mazes", "pages", "pictures", "finishing", "disk"};
    static_assert(std::size(names) == std::tuple_size_v<decltype(spent)>);
    std::printf("%ld pages of %dx%d in %.2f s\n", pages, size, size, static_cast<double>(total) / 1e9);
    for (std::size_t stage = 0; stage < spent.size(); ++stage) {
        std::printf("  %-9s %8.1f ms  %5.1f %%\n", names[stage], static_cast<double>(spent[stage]) / 1e6,
                    100.0 * static_cast<double>(spent[stage]) / static_cast<double>(total));
    }
    return 0;
}
