#include "file_replace/disk_wait.h"

#include <fcntl.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "file_replace/unique_fd.h"

namespace file_replace {
namespace {

// Shared by the caller and the flush's thread, which may outlive the caller's wait.
struct flush_outcome {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    int result = 0;
    int error = 0;
};

}  // namespace

int flush_while_waiting(const std::function<int(int fd)>& flush, int fd, const std::function<void()>& waiting) {
    if (!waiting) return flush(fd);
    unique_fd copy(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!copy) return flush(fd);
    auto outcome = std::make_shared<flush_outcome>();
    try {
        std::thread([outcome, flush, copy = std::move(copy)]() mutable {
            const int result = flush(copy.get());
            const int error = errno;
            copy.reset();  // may be the last descriptor of a file no longer wanted
            const std::lock_guard guard(outcome->lock);
            outcome->done = true;
            outcome->result = result;
            outcome->error = error;
            outcome->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return flush(fd);  // no thread to be had: the caller waits the old way
    }
    std::unique_lock guard(outcome->lock);
    while (!outcome->ended.wait_for(guard, waiting_interval, [&outcome] { return outcome->done; })) {
        guard.unlock();
        waiting();
        guard.lock();
    }
    errno = outcome->error;
    return outcome->result;
}

}  // namespace file_replace
