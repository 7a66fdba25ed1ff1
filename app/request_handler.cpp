#include "app/request_handler.h"

#include <limits>
#include <new>
#include <stdexcept>

#include "app/system_memory.h"
#include "worksheet/worksheet_document.h"

namespace app {
namespace {

const QString unexpected_failure = QStringLiteral("Ocurrió un error inesperado al generar los laberintos.");

// Refuses at once a request whose mazes could not all be held, instead of failing after
// minutes of work or being killed by the system.
void check_memory(const generation_request& request, const request_services& services) {
    const std::optional<std::uint64_t> available = services.available_memory ? services.available_memory() : std::nullopt;
    const std::uint64_t needed = maze_memory_needed(request);
    if (!available || needed <= *available) return;
    constexpr std::uint64_t megabyte = 1024 * 1024;
    throw std::runtime_error(QStringLiteral("no hay memoria suficiente para %1 páginas de %2x%3 celdas "
                                            "(harían falta %4 MB y hay %5 MB libres)")
                                 .arg(request.pages)
                                 .arg(maze::normalised_size(request.width))
                                 .arg(maze::normalised_size(request.height))
                                 .arg(needed / megabyte)
                                 .arg(*available / megabyte)
                                 .toStdString());
}

void generate_and_save(const field_values& fields, const request_services& services) {
    const generation_request request = parse_generation_request(fields);
    check_memory(request, services);

    // Each maze and each saved page is one step of the progress shown to the user.
    const std::int64_t steps = 2 * request.pages;
    std::vector<maze::maze_grid> mazes;
    mazes.reserve(static_cast<std::size_t>(request.pages));
    for (std::int64_t page = 1; page <= request.pages; ++page) {
        mazes.push_back(services.generate_maze(request.width, request.height));
        if (services.progress && !services.progress(page, steps)) throw worksheet::request_cancelled();
    }
    worksheet::progress_callback save_progress;
    if (services.progress) {
        save_progress = [&services, pages = request.pages, steps](std::int64_t done, std::int64_t) {
            return services.progress(pages + done, steps);
        };
    }
    services.save_worksheet(mazes, request.title, services.desktop, save_progress);
}

void report_unexpected(const request_services& services, const QString& reason) {
    services.desktop.show_popup(worksheet::popup_kind::error, QStringLiteral("Error"), unexpected_failure);
    services.desktop.write_line(QStringLiteral("Error: ") + reason);
}

}  // namespace

request_services standard_services(worksheet::desktop_services desktop) {
    request_services services;
    services.desktop = std::move(desktop);
    services.generate_maze = [](int width, int height) { return maze::generate_maze(width, height); };
    services.save_worksheet = [](const std::vector<maze::maze_grid>& mazes, const QString& title,
                                 const worksheet::desktop_services& desktop, const worksheet::progress_callback& progress) {
        worksheet::save_mazes_to_word(mazes, title, desktop, worksheet::default_filename, progress);
    };
    services.available_memory = available_memory_bytes;
    return services;
}

std::uint64_t maze_memory_needed(const generation_request& request) {
    // A maze is its cells plus the grid's own fields and the allocator's overhead for them.
    const std::uint64_t cells = static_cast<std::uint64_t>(maze::normalised_size(request.width)) *
                                static_cast<std::uint64_t>(maze::normalised_size(request.height));
    const std::uint64_t per_maze = cells + sizeof(maze::maze_grid) + 32;
    const auto pages = static_cast<std::uint64_t>(request.pages);
    return pages > std::numeric_limits<std::uint64_t>::max() / per_maze ? std::numeric_limits<std::uint64_t>::max()
                                                                        : pages * per_maze;
}

void handle_generate_request(const field_values& fields, const request_services& services) {
    try {
        generate_and_save(fields, services);
    } catch (const worksheet::request_cancelled&) {
        // The user asked for it: nothing was written and there is nothing to say.
    } catch (const value_failure& failure) {
        services.desktop.show_popup(worksheet::popup_kind::error, QStringLiteral("Error"), QString::fromStdString(failure.what()));
    } catch (const std::bad_alloc&) {
        report_unexpected(services, QStringLiteral("no hay memoria suficiente"));
    } catch (const std::exception& failure) {
        report_unexpected(services, QString::fromStdString(failure.what()));
    }
}

}  // namespace app
