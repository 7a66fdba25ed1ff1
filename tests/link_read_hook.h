// A hook into this test program's reads of symbolic links, for tests of a link swapped between
// the moment it is checked and the moment it is read.
#pragma once

#include <functional>

namespace testing {

// Runs `happen` once, just before the `nth` (from 1) next read of a link by a name relative to
// a folder; a read of a /proc path, which names a descriptor, does not count.
void before_link_read(int nth, std::function<void()> happen);

}  // namespace testing
