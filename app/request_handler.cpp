#include "app/request_handler.h"

#include <malloc.h>

#include <limits>
#include <new>
#include <stdexcept>

#include "app/system_memory.h"
#include "worksheet/worksheet_document.h"

namespace app {
namespace {

const QString unexpected_failure = QStringLiteral("Ocurrió un error inesperado al generar los laberintos.");

void generate_and_save(const generation_request& request, const request_services& services,
                       const worksheet::progress_callback& progress) {
    // Refuses at once a request whose mazes could not all be held, instead of failing after
    // minutes of work or being killed by the system.
    if (const auto shortfall = memory_shortfall(request, available_memory_bytes())) {
        throw std::runtime_error(shortfall->toStdString());
    }
    std::vector<maze::maze_grid> mazes;
    mazes.reserve(static_cast<std::size_t>(request.pages));
    for (std::int64_t page = 1; page <= request.pages; ++page) {
        mazes.push_back(services.generate_maze(request.width, request.height));
        worksheet::report_progress(progress, worksheet::work_stage::generating_mazes, page, request.pages);
    }
    worksheet::save_mazes_to_word(mazes, request.title, services.desktop, worksheet::default_filename, progress);
}

// An "Error" pop-up with `text`; when the pop-up itself fails, `text` goes to standard output
// instead, so that the failure leaves a trace and the handler still returns normally.
void show_error(const request_services& services, const QString& text) {
    try {
        services.desktop.show_popup(worksheet::popup_kind::error, QStringLiteral("Error"), text);
    } catch (const std::exception&) {
        services.desktop.write_line(QStringLiteral("Error: ") + text);
    }
}

void report_unexpected(const request_services& services, const QString& reason) {
    show_error(services, unexpected_failure);
    services.desktop.write_line(QStringLiteral("Error: ") + reason);
}

}  // namespace

request_services standard_services(worksheet::desktop_services desktop) {
    return {std::move(desktop), [](int width, int height) { return maze::generate_maze(width, height); }};
}

std::uint64_t maze_memory_needed(const generation_request& request) {
    // A maze is its cells plus the grid's own fields and the allocator's overhead for them.
    const std::uint64_t cells =
        maze::maze_grid::storage_bytes(maze::normalised_size(request.width), maze::normalised_size(request.height));
    const std::uint64_t per_maze = cells + sizeof(maze::maze_grid) + 32;
    const auto pages = static_cast<std::uint64_t>(request.pages);
    return pages > std::numeric_limits<std::uint64_t>::max() / per_maze ? std::numeric_limits<std::uint64_t>::max()
                                                                        : pages * per_maze;
}

std::optional<QString> memory_shortfall(const generation_request& request, std::optional<std::uint64_t> available) {
    const QString start = QStringLiteral("no hay memoria suficiente para %1 páginas de %2x%3 celdas");
    const auto side = [](int size) { return QString::number(maze::normalised_size(size)); };
    if (request.pages_beyond_range) {
        // Past 64 bits any figure of bytes would be a made-up one: the count itself is the reason.
        return start.arg(*request.pages_beyond_range, side(request.width), side(request.height)) +
               QStringLiteral(": son más de las que se pueden hacer");
    }
    const std::uint64_t needed = maze_memory_needed(request);
    if (!available || needed <= *available) return std::nullopt;
    constexpr std::uint64_t megabyte = 1024 * 1024;
    return start.arg(QString::number(request.pages), side(request.width), side(request.height)) +
           QStringLiteral(" (harían falta %1 MB y hay %2 MB libres)").arg(needed / megabyte).arg(*available / megabyte);
}

std::optional<field_id> handle_generate_request(const field_values& fields, const request_services& services,
                                                const worksheet::progress_callback& progress) {
    try {
        try {
            generate_and_save(parse_generation_request(fields), services, progress);
        } catch (const worksheet::request_cancelled&) {
            // The user asked for it: nothing was written and there is nothing to say.
        } catch (const value_failure& failure) {
            show_error(services, QString::fromStdString(failure.what()));
            return failure.field();
        } catch (const std::bad_alloc&) {
            report_unexpected(services, QStringLiteral("no hay memoria suficiente"));
        } catch (const std::exception& failure) {
            report_unexpected(services, QString::fromStdString(failure.what()));
        }
    } catch (...) {
        // Only the standard-output line itself can fail here, and there is nowhere left to
        // report that: the window must stay ready for the next request.
    }
    malloc_trim(0);  // the request's mazes and buffers go back to the system, not only to the heap
    return std::nullopt;
}

}  // namespace app
