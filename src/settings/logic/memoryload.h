// The system memory load, the share of physical memory in use, read from the kernel's
// /proc/meminfo text. The reader takes the text or a path; it knows no window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace settings {

// Percent 0..100 of physical memory in use: (MemTotal - MemAvailable) / MemTotal, rounded to the
// nearest percent. Kernels before 3.14 have no MemAvailable; their available memory is MemFree +
// Buffers + Cached. No value when the text lacks MemTotal or the figures it needs, or when a figure
// is damaged (not a number, a unit other than kB, too large, MemTotal 0).
std::optional<int> parseMemoryLoad(std::string_view meminfo);

// The same from a file; no value when it cannot be read. Only the first 64 KiB are read: the
// kernel's text is a few KiB.
std::optional<int> readMemoryLoad(const std::string& path = "/proc/meminfo");

}  // namespace settings
