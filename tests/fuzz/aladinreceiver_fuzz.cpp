// The download plug-in's receiver on arbitrary wire bytes: whatever the line carries, the count
// stays inside the image, nothing is written past the buffer, and a completed image always
// starts with the preamble and carries a matching sum.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plugin_aladin/logic/aladinreceiver.h"

namespace {

std::time_t fixedClock() {
    return 1797262032;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the 2054 bytes the program lends, so the sanitizer sees any write beyond them.
    auto* buffer = new std::uint8_t[2054]();
    komx1::AladinReceiver receiver(buffer, fixedClock);
    for (std::size_t i = 0; i < size; ++i) {
        const komx1::AladinReceiver::Event event = receiver.Feed(data[i]);
        if (receiver.count() < 0 || receiver.count() >= 2050) std::abort();
        if (receiver.bytesWanted() < 1) std::abort();
        if (event == komx1::AladinReceiver::Event::Complete) {
            if (buffer[0] != 0xAA || buffer[1] != 0xAA || buffer[2] != 0xAA || buffer[3] != 0x00)
                std::abort();
            unsigned sum = 0;
            for (int j = 0; j < 2048; ++j) sum += buffer[j];
            if ((sum & 0xFFFF) != static_cast<unsigned>(buffer[2048] | buffer[2049] << 8)) std::abort();
        }
    }
    delete[] buffer;
    return 0;
}
