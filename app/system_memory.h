// How much memory this process may still use, as the system reports it.
#pragma once

#include <cstdint>
#include <optional>

namespace app {

// What the system says of this process's memory; each part std::nullopt when unknown.
struct memory_report {
    std::optional<std::uint64_t> available;            // MemAvailable, bytes
    std::optional<std::uint64_t> address_space_limit;  // RLIMIT_AS, bytes; none when unlimited
    std::uint64_t address_space_used = 0;              // this process's address space now, bytes
};

// The smaller of the memory the system calls available and what the address-space limit
// leaves beside what the process already uses; std::nullopt when neither is known.
// Example: {available 8 GB, limit 1 GB, used 240 MB} gives 784 MB.
std::optional<std::uint64_t> memory_left(const memory_report& report);

// memory_left of what the system reports now.
std::optional<std::uint64_t> available_memory_bytes();

}  // namespace app
