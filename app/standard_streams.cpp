#include "app/standard_streams.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace app {

void guard_standard_streams() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free descriptor: going up from 0, that is the closed one. Not
        // close-on-exec: the programs we start inherit it as their own standard stream.
        const int reopened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (reopened != -1 && reopened != descriptor) {
            // Only if someone opened a file before us; put it in its place all the same.
            ::dup2(reopened, descriptor);
            ::close(reopened);
        }
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

void write_diagnostic_line(const QString& line) noexcept {
    try {
        const QByteArray bytes = (line + u'\n').toUtf8();
        const char* next = bytes.constData();
        auto left = static_cast<std::size_t>(bytes.size());
        while (left > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, next, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return;  // EPIPE, EBADF, ENOSPC...: the line is lost, the program goes on
            next += written;
            left -= static_cast<std::size_t>(written);
        }
    } catch (...) {
        // Only the conversion can throw (out of memory): the line is lost as well.
    }
}

}  // namespace app
