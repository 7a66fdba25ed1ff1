// Times programs from their start to their first window on the X display, taking turns so that
// both meet the same machine: to the window mapped, and to its first painting. Needs an X
// server without a window manager and with a black root window (Xvfb -br). Prints each program's medians and
// quartiles in milliseconds, then the ratio of the first program's median to the last's.
// Usage: window_mapped RUNS PROGRAM... (each program a path; run with DISPLAY set)
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

struct start_times {
    double mapped = -1;   // ms from the start to the first top-level window mapped
    double painted = -1;  // ms from the start to that window's first painting
};

// A row of pixels through the middle of `window`; empty when it cannot be read.
std::string middle_row(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!geometry) return {};
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                          static_cast<std::int16_t>(geometry->height / 2), geometry->width, 1, ~0u),
                            nullptr),
        &std::free);
    if (!image) return {};
    return std::string(reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                       static_cast<std::size_t>(xcb_get_image_data_length(image.get())));
}

// Starts `program` and times its first window; a time stays -1 when it did not come within
// 10 s. The program is ended either way.
start_times time_to_window(xcb_connection_t* connection, const char* program) {
    while (xcb_generic_event_t* stale = xcb_poll_for_event(connection)) std::free(stale);
    char* arguments[] = {const_cast<char*>(program), nullptr};
    const auto start = clock_type::now();
    // Their own messages would only drown the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &quiet, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return {};
    const auto since_start = [start] { return std::chrono::duration<double, std::milli>(clock_type::now() - start).count(); };
    start_times times;
    xcb_window_t window = XCB_NONE;
    pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (times.mapped < 0 && clock_type::now() - start < std::chrono::seconds(10)) {
        ::poll(&readable, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !mapped->override_redirect && times.mapped < 0) {
                times.mapped = since_start();
                window = mapped->window;
            }
            std::free(event);
        }
    }
    // Without a window manager, a window shows the black root (Xvfb -br) until it paints; its
    // margin, left of the middle row, is then the window's own colour.
    while (window != XCB_NONE && clock_type::now() - start < std::chrono::seconds(10)) {
        const std::string row = middle_row(connection, window);
        if (row.size() < 8) break;
        if (row.compare(4, 4, std::string(4, '\0')) != 0) {
            times.painted = since_start();
            break;
        }
        ::usleep(200);
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return times;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_mapped RUNS PROGRAM...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int programs = argc - 2;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 3;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::free(xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)));

    std::vector<std::vector<double>> mapped(static_cast<std::size_t>(programs)), painted(mapped);
    for (int run = -1; run < runs; ++run) {  // run -1 warms the caches and is not counted
        for (int p = 0; p < programs; ++p) {
            const start_times times = time_to_window(connection, argv[2 + p]);
            if (times.painted < 0) {
                std::fprintf(stderr, "%s showed no window\n", argv[2 + p]);
                return 1;
            }
            if (run >= 0) {
                mapped[static_cast<std::size_t>(p)].push_back(times.mapped);
                painted[static_cast<std::size_t>(p)].push_back(times.painted);
            }
            ::usleep(50000);
        }
    }
    std::printf("%d runs each, in turns; milliseconds from the start, median (quartiles)\n", runs);
    for (int p = 0; p < programs; ++p) {
        const auto& m = mapped[static_cast<std::size_t>(p)];
        const auto& t = painted[static_cast<std::size_t>(p)];
        std::printf("%s\n    mapped  %6.1f (%.1f to %.1f)   painted %6.1f (%.1f to %.1f)\n", argv[2 + p], quantile(m, 0.5),
                    quantile(m, 0.25), quantile(m, 0.75), quantile(t, 0.5), quantile(t, 0.25), quantile(t, 0.75));
    }
    if (programs > 1) {
        constexpr double goal_ratio = 1.1;
        const double ratio_mapped = quantile(mapped.front(), 0.5) / quantile(mapped.back(), 0.5);
        const double ratio_painted = quantile(painted.front(), 0.5) / quantile(painted.back(), 0.5);
        std::printf("first against last: mapped %.2f, painted %.2f (goal at most %.1f): %s\n", ratio_mapped, ratio_painted,
                    goal_ratio, ratio_painted <= goal_ratio ? "met" : "missed");
    }
    return 0;
}
