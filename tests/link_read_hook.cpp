// Defined here, the program's readlinkat takes the place of the C library's for every caller in
// it. Checked builds make readlinkat an inline wrapper that this definition would clash with.
#undef _FORTIFY_SOURCE

#include "link_read_hook.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace {

int reads_left = 0;
std::function<void()> pending;

}  // namespace

void testing::before_link_read(int nth, std::function<void()> happen) {
    reads_left = nth;
    pending = std::move(happen);
}

extern "C" ssize_t readlinkat(int folder, const char* path, char* buffer, size_t size) noexcept {
    if (pending && path[0] != '/' && --reads_left == 0) std::exchange(pending, {})();
    return syscall(SYS_readlinkat, folder, path, buffer, size);
}
