// The program's standard streams, made safe to use whatever it was started with.
//
// Started with a standard descriptor closed, the first file the program opens (the display
// connection) would take its number, and what is meant for standard output or standard error
// would be written into it; started with standard output a pipe that nobody reads, the next
// diagnostic line would end the program with SIGPIPE, and with a pipe that nobody drains (or
// a terminal paused with Ctrl+S) it would freeze the window until someone reads. Under a file
// size limit, a large worksheet would end the program with SIGXFSZ. guard_standard_streams
// rules out the signals and the stolen descriptors, and write_diagnostic_line never waits for
// standard output and never fails the program, whatever standard output has become.
#pragma once

#include <QString>

#include <chrono>

namespace app {

// Reopens onto /dev/null each of descriptors 0, 1 and 2 that is closed, and ignores SIGPIPE
// and SIGXFSZ, so that a write to a pipe with no reader fails with EPIPE and one past the file
// size limit with EFBIG, instead of ending the program. Call it first thing in main, before
// anything opens a file. A descriptor that cannot be reopened stays closed; nothing is
// reported, as there is nowhere yet to report it.
void guard_standard_streams();

// Hands `line` and a line break to a writer thread, which writes it to standard output in one
// write(2) (resuming after a signal or a partial write), after the lines handed before it.
// Returns at once, whether or not standard output can take the line now. While standard output
// is blocked, up to pending_line_limit lines wait their turn; a line handed while that many wait
// is dropped, as is a line that the stream refuses (closed, no reader). Never throws.
void write_diagnostic_line(const QString& line) noexcept;

// How many lines wait at most for a blocked standard output.
inline constexpr int pending_line_limit = 32;

// Waits until every line handed so far has gone out, or `grace` has passed; true when none is
// left. The program ends with this: a standard output that nobody reads never holds the exit.
bool finish_diagnostic_lines(std::chrono::milliseconds grace) noexcept;

}  // namespace app
