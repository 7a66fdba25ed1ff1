// How much memory this process may still use, as the system reports it.
#pragma once

#include <cstdint>
#include <optional>

namespace app {

// The smaller of the memory the system calls available (MemAvailable) and what this process's
// address-space limit leaves; std::nullopt when neither can be read.
std::optional<std::uint64_t> available_memory_bytes();

}  // namespace app
