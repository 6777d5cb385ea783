// The memory-load reader of the settings page on arbitrary /proc/meminfo texts: the answer is a
// percentage or -1, and the box texts read from the same bytes stay within 32 bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/logic/settingsvalues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int load = settings::MemoryLoadOf(text);
    if (load < -1 || load > 100) std::abort();
    if (settings::AutosavePeriodOf(text) < settings::secondsPerMinute) std::abort();
    if (settings::ArchivePeriodOf(text) < settings::secondsPerDay) std::abort();
    if (settings::SlideDelayOf(text) < 0) std::abort();
    (void)settings::TextValue(text);
    return 0;
}
