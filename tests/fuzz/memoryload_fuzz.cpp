// The meminfo reader on arbitrary text: it either gives no value or a percentage 0..100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/logic/memoryload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto load = settings::parseMemoryLoad(std::string_view(reinterpret_cast<const char*>(data), size));
    if (load && (*load < 0 || *load > 100)) std::abort();
    return 0;
}
