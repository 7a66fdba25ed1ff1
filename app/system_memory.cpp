/*
 * Reads the system's free-memory figure and this process's address-space limit and use into one
 * report, then reduces that to the tighter bound in bytes.
 */
#include "app/system_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace app {
namespace {

std::optional<std::uint64_t> meminfo_available() {
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kilobytes = 0;
        // The value is in kibibytes, hence the factor: 2048 becomes 2097152 bytes. A line without
        // a number in second place fails the extraction and is passed over.
        if (fields >> key >> kilobytes && key == "MemAvailable:") return kilobytes * 1024;
    }
    return std::nullopt;
}

std::uint64_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;  // the first field: the whole address space, in pages
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::optional<std::uint64_t> memory_left(const memory_report& report) {
    std::optional<std::uint64_t> left = report.available;
    if (report.address_space_limit) {
        const std::uint64_t limit = *report.address_space_limit;
        // The subtraction is unsigned, so use at or above the limit must give 0: limit 100, used
        // 120 would otherwise wrap to nearly 2^64.
        const std::uint64_t room = limit > report.address_space_used ? limit - report.address_space_used : 0;
        left = left ? std::min(*left, room) : room;
    }
    return left;
}

std::optional<std::uint64_t> available_memory_bytes() {
    memory_report report;
    report.available = meminfo_available();
    rlimit limit{};
    // With no soft limit set, the limit stays empty and memory_left ignores the use.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        report.address_space_limit = static_cast<std::uint64_t>(limit.rlim_cur);
        report.address_space_used = address_space_in_use();
    }
    return memory_left(report);
}

}  // namespace app
