// One press of "Generar", from the field texts to the saved worksheet or a shown failure.
//
// The handler reaches the desktop, the maze generator, the worksheet writer and the machine's
// free memory only through request_services, so tests can replace each of them. It never
// throws: every failure ends as a pop-up (and, when unexpected, a standard-output line).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/generation_request.h"
#include "maze/maze_generator.h"
#include "worksheet/desktop_services.h"

namespace app {

struct request_services {
    worksheet::desktop_services desktop;
    // Reports the request's progress in steps (one per maze generated, one per page saved);
    // returning false cancels the request. May be empty.
    worksheet::progress_callback progress;
    std::function<maze::maze_grid(int width, int height)> generate_maze;
    std::function<void(const std::vector<maze::maze_grid>& mazes, const QString& title,
                       const worksheet::desktop_services& desktop, const worksheet::progress_callback& progress)>
        save_worksheet;
    // Bytes of memory the request may still use; std::nullopt when unknown.
    std::function<std::optional<std::uint64_t>()> available_memory;
};

// The real generator, worksheet writer and memory probe, with `desktop` and no progress.
request_services standard_services(worksheet::desktop_services desktop);

// Bytes that the mazes of `request` take while they wait for the worksheet writer.
std::uint64_t maze_memory_needed(const generation_request& request);

// Handles one request: a value failure is shown in an "Error" pop-up with its own text; any
// other failure in the generic "Error" pop-up and then, once it has returned, as an "Error: "
// line; a cancelled request shows nothing.
void handle_generate_request(const field_values& fields, const request_services& services);

}  // namespace app
