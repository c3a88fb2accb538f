#pragma once
// How far a piece of work raises this process's peak resident memory over
// what the process holds when it starts. Linux keeps the peak per process
// (VmHWM); writing 5 to /proc/self/clear_refs sets it back to the current
// size, so several measurements can follow each other in one process.

#include <malloc.h>

#include <fstream>
#include <string>

namespace dolvi::testing {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), -1 when missing.
inline long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// The peak's rise over the resident size before `work`, in KiB; what the
// allocator kept from earlier work is given back first.
template <typename Work>
long PeakGrowthKiB(Work&& work)
{
    malloc_trim(0);
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = StatusKiB("VmRSS");
    work();
    return StatusKiB("VmHWM") - before;
}

}  // namespace dolvi::testing
