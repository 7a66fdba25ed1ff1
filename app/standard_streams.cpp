#include "app/standard_streams.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace app {
namespace {

// Writes `bytes` to standard output, resuming after a signal or a partial write; gives up on
// any failure (EPIPE, EBADF, ENOSPC...): the line is lost, the program goes on.
void write_out(const std::string& bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The one thread that waits for standard output. Standard output's descriptor is left
// blocking: making it non-blocking would change the pipe or terminal for every program that
// shares it (the shell included), so the waiting is moved off the event loop instead.
class line_writer {
public:
    bool post(std::string line) {
        std::lock_guard lock(mutex_);
        if (std::ssize(pending_) >= pending_line_limit) return false;
        if (!started_) {
            std::thread(&line_writer::run, this).detach();  // throws when no thread can start
            started_ = true;
        }
        pending_.push_back(std::move(line));
        changed_.notify_all();
        return true;
    }

    bool finish(std::chrono::milliseconds grace) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, grace, [this] { return pending_.empty() && !writing_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !pending_.empty(); });
            const std::string line = std::move(pending_.front());
            pending_.pop_front();
            writing_ = true;
            lock.unlock();
            write_out(line);
            lock.lock();
            writing_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pending_;  // in the order handed; the line being written is not here
    bool writing_ = false;
    bool started_ = false;
};

// Never destroyed: at the end of the program its thread may still be blocked in a write.
line_writer& the_writer() {
    static auto* const writer = new line_writer;
    return *writer;
}

}  // namespace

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
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void write_diagnostic_line(const QString& line) noexcept {
    try {
        the_writer().post((line + u'\n').toStdString());
    } catch (...) {
        // Out of memory, or no thread to write it: the line is lost as well.
    }
}

bool finish_diagnostic_lines(std::chrono::milliseconds grace) noexcept {
    try {
        return the_writer().finish(grace);
    } catch (...) {
        return false;
    }
}

}  // namespace app
