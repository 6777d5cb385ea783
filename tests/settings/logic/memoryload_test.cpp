// The memory load from the kernel's meminfo text: the figures it uses, the older kernels' text
// without MemAvailable, and damaged texts that must give no value rather than a wrong one.
#include "settings/logic/memoryload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testsupport/tempdir.h"

namespace {

// name is streamed into failure messages, and load is the expected percent, or nullopt where no
// value may be given.
struct Case {
    const char* name;
    std::string text;
    std::optional<int> load;
};

TEST(MemoryLoad, FromMeminfoTexts) {
    // The load is round(100 * (total - available) / total). For example, 16000000 total and
    // 4000000 available give 75, and 3 and 1 give 66.7, which rounds to 67. 200 and 101 give 49.5,
    // which rounds up to 50. Without MemAvailable, the available figure is MemFree + Buffers +
    // Cached, so 100 + 50 + 250 = 400 of 1000 gives 60, and SwapCached is ignored. Available above
    // total clamps to 0. The binary case passes an explicit length of 14 so its embedded NUL stays
    // in the string.
    const Case cases[] = {
        {"a current kernel",
         "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4000000 kB\n"
         "Buffers:          200000 kB\nCached:          2500000 kB\nSwapTotal:       2097148 kB\n",
         75},
        {"MemAvailable wins over free + buffers + cached",
         "MemTotal: 1000 kB\nMemFree: 900 kB\nMemAvailable: 100 kB\nBuffers: 0 kB\nCached: 0 kB\n", 90},
        {"rounded to the nearest percent", "MemTotal: 3 kB\nMemAvailable: 1 kB\n", 67},
        {"a half rounds up", "MemTotal: 200 kB\nMemAvailable: 101 kB\n", 50},
        {"an old kernel: free + buffers + cached",
         "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\nSwapCached: 999 kB\n", 60},
        {"nothing available", "MemTotal: 1000 kB\nMemAvailable: 0 kB\n", 100},
        {"more available than there is", "MemTotal: 1000 kB\nMemAvailable: 5000 kB\n", 0},
        {"CR LF lines and tabs", "MemTotal:\t1000 kB\r\nMemAvailable:\t250 kB\r\n", 75},
        {"no unit", "MemTotal: 1000\nMemAvailable: 500\n", 50},
        {"a repeated name keeps its first figure",
         "MemTotal: 1000 kB\nMemAvailable: 500 kB\nMemTotal: 1 kB\n", 50},
        {"the last line without a line break", "MemAvailable: 10 kB\nMemTotal: 40 kB", 75},
        {"figures near the largest accepted",
         "MemTotal: 1125899906842624 kB\nMemAvailable: 562949953421312 kB\n", 50},
        {"empty", "", std::nullopt},
        {"no MemTotal", "MemFree: 100 kB\nMemAvailable: 100 kB\n", std::nullopt},
        {"MemTotal 0", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt},
        {"MemTotal not a number", "MemTotal: lots kB\nMemAvailable: 100 kB\n", std::nullopt},
        {"MemTotal empty", "MemTotal:\nMemAvailable: 100 kB\n", std::nullopt},
        {"a negative figure", "MemTotal: 1000 kB\nMemAvailable: -5 kB\n", std::nullopt},
        {"another unit", "MemTotal: 1000 MB\nMemAvailable: 100 kB\n", std::nullopt},
        {"trailing rubbish", "MemTotal: 1000 kB x\nMemAvailable: 100 kB\n", std::nullopt},
        {"a figure too large", "MemTotal: 99999999999999999999999 kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"a damaged MemAvailable is not replaced by the old sum",
         "MemTotal: 1000 kB\nMemAvailable: ?? kB\nMemFree: 100 kB\nBuffers: 0 kB\nCached: 0 kB\n",
         std::nullopt},
        {"an old kernel without Cached", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\n",
         std::nullopt},
        {"names match whole", "MemTotalX: 1000 kB\nXMemAvailable: 10 kB\n", std::nullopt},
        {"binary rubbish", std::string("\0\xff\n:\n\x01MemTotal", 14), std::nullopt},
    };
    // Every case goes through the same parser. The case name is attached to any failure so the
    // failing text can be told apart.
    for (const Case& c : cases) EXPECT_EQ(settings::parseMemoryLoad(c.text), c.load) << c.name;
}

TEST(MemoryLoad, ReadsTheSystemsFileAndNoMissingOne) {
    // The call with no argument is expected to succeed on the machine running the test and to stay
    // within 0..100.
    const std::optional<int> load = settings::readMemoryLoad();
    ASSERT_TRUE(load.has_value()) << "/proc/meminfo";
    EXPECT_GE(*load, 0);
    EXPECT_LE(*load, 100);

    testsupport::TempDir dir;
    // A path that does not exist yields nullopt rather than an error.
    EXPECT_EQ(settings::readMemoryLoad(dir.file("missing")), std::nullopt);
    testsupport::writeFile(dir.file("meminfo"), "MemTotal: 400 kB\nMemAvailable: 100 kB\n");
    // 400 total and 100 available leave 300 used, and 300 / 400 gives 75.
    EXPECT_EQ(settings::readMemoryLoad(dir.file("meminfo")), 75);
}

}  // namespace
