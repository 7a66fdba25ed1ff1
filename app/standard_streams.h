// The program's standard streams, made safe to use whatever it was started with.
//
// Started with a standard descriptor closed, the first file the program opens (the display
// connection) would take its number, and what is meant for standard output or standard error
// would be written into it; started with standard output a pipe that nobody reads, the next
// diagnostic line would end the program with SIGPIPE. guard_standard_streams rules both out,
// and write_diagnostic_line never fails the program, whatever standard output has become.
#pragma once

#include <QString>

namespace app {

// Reopens onto /dev/null each of descriptors 0, 1 and 2 that is closed, and ignores SIGPIPE,
// so that a write to a pipe with no reader returns EPIPE instead of ending the program. Call it
// first thing in main, before anything opens a file. A descriptor that cannot be reopened
// stays closed; nothing is reported, as there is nowhere yet to report it.
void guard_standard_streams();

// Writes `line` and a line break to standard output in one write(2), resuming after a signal
// or a partial write. Drops the line on any failure (a closed or full stream, no reader):
// never fatal, never throws, and the next line is tried afresh.
void write_diagnostic_line(const QString& line) noexcept;

}  // namespace app
