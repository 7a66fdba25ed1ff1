// One press of "Generar", from the field texts to the saved worksheet or a shown failure.
//
// The handler reaches the desktop and the maze generator through request_services, so tests
// can replace them; it calls the worksheet writer and reads the machine's free memory itself.
// It never throws: every failure ends as a pop-up (and, when unexpected, a standard-output
// line), and a pop-up that fails leaves its text on standard output instead.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/generation_request.h"
#include "maze/maze_generator.h"
#include "worksheet/desktop_services.h"
#include "worksheet/progress.h"

namespace app {

struct request_services {
    worksheet::desktop_services desktop;
    // The maze of one page; maze::generate_maze in the program.
    std::function<maze::maze_grid(int width, int height)> generate_maze;
};

// `desktop` with the real maze generator.
request_services standard_services(worksheet::desktop_services desktop);

// Bytes that the mazes of `request` take while they wait for the worksheet writer.
std::uint64_t maze_memory_needed(const generation_request& request);

// Why the mazes of `request` cannot all be held in `available` bytes, as the text of the
// failure to report; std::nullopt when they fit or when the free memory is not known. A page
// count past 64 bits never fits, whatever is free.
std::optional<QString> memory_shortfall(const generation_request& request, std::optional<std::uint64_t> available);

// Handles one request, reporting its stages to `progress` (which may cancel it): a value
// failure is shown in an "Error" pop-up with its own text; any other failure in the generic
// "Error" pop-up and then, once it has returned, as an "Error: " line; a cancelled request
// shows nothing. Returns the field the user must correct when a value failure ended it.
std::optional<field_id> handle_generate_request(const field_values& fields, const request_services& services,
                                                const worksheet::progress_callback& progress = {});

}  // namespace app
