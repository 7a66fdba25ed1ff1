// How a long request tells the user where it stands, and how the user stops it.
//
// A request passes through stages in order; each reports its own count of steps done out of
// its own total, so whoever shows the progress needs no knowledge of how the stages relate.
// The callback's answer is the only way to cancel: false means stop, and the code that asked
// then throws request_cancelled before it writes anything.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace worksheet {

enum class work_stage {
    generating_mazes,  // one step per maze
    writing_pages,     // the document's text, one step per page
    drawing_pictures,  // one step per page's picture
    finishing,         // completing the file and putting it in place: no count (0 of 1)
    writing_to_disk,   // waiting for the disk to take the file: no count (0 of 1)
};

// Reports that `done` of `total` steps of `stage` are finished; returns false when the user
// asks to cancel. Called often: it must be cheap when it has nothing to show.
using progress_callback = std::function<bool(work_stage stage, std::int64_t done, std::int64_t total)>;

// The user cancelled a request: nothing is written and nothing is to be shown.
class request_cancelled : public std::runtime_error {
public:
    request_cancelled() : std::runtime_error("cancelado por el usuario") {}
};

// Calls `progress` (when it is set) and throws request_cancelled when it answers false.
inline void report_progress(const progress_callback& progress, work_stage stage, std::int64_t done, std::int64_t total) {
    if (progress && !progress(stage, done, total)) throw request_cancelled();
}

}  // namespace worksheet
