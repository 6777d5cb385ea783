// CPU time used so far, by the calling thread or by the whole process. Tests that ask whether the
// window's thread comes back to its event loop often enough measure its work in these: a process
// that the machine deschedules (a loaded machine, a lower priority) uses no CPU time meanwhile, so
// the measure keeps its meaning where a wall clock would count the wait as the window's stall.
#pragma once

#include <time.h>

#include <chrono>

namespace testsupport {

inline std::chrono::nanoseconds cpuTimeOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The CPU time of the calling thread.
inline std::chrono::nanoseconds threadCpuTime() {
    return cpuTimeOf(CLOCK_THREAD_CPUTIME_ID);
}

// The CPU time of every thread of the process.
inline std::chrono::nanoseconds processCpuTime() {
    return cpuTimeOf(CLOCK_PROCESS_CPUTIME_ID);
}

}  // namespace testsupport
