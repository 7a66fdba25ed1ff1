// Waiting for the disk without keeping the caller from its own work.
//
// A flush to a slow disk (a USB stick) takes seconds. flush_while_waiting runs the flush on a
// thread of its own and calls the caller back every few tens of milliseconds until it ends, so
// that a window stays alive and a cancel is heard at once. A flush cannot be interrupted: when
// the callback throws, the flush goes on alone, on a duplicate of the descriptor that it closes
// when done, and its result is dropped.
#pragma once

#include <chrono>
#include <functional>

namespace file_replace {

// How often the caller hears that the disk is still being waited for.
inline constexpr std::chrono::milliseconds waiting_interval{30};

// Runs `flush(fd)` and returns its result, errno set as the flush left it. While it runs,
// `waiting` is called every waiting_interval; an exception from it propagates at once. Without
// `waiting`, or when no thread can be had, the flush runs on the caller's thread.
int flush_while_waiting(const std::function<int(int fd)>& flush, int fd, const std::function<void()>& waiting);

}  // namespace file_replace
