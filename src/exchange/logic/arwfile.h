// Saved raw images (".ARW"): the 2054-byte receive buffer of a download, as the download plug-in
// writes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "exchange/logic/aladinimage.h"
#include "platform/readfile.h"

namespace exchange {

using RxBuffer = std::array<std::uint8_t, aladin::bufferReserve>;

enum ArwReadResult : int {
    ARW_OK = 0,
    ARW_CANNOT_OPEN = 1,
    ARW_DAMAGED = 2,  // shorter than a buffer, or the checksum does not match
};

// Reads the first 2054 bytes of the file into buffer (the rest of the buffer is zeroed) and
// tests the checksum; the preamble bytes themselves are not looked at. ARW_CANNOT_OPEN: why is in
// refusal when given (a missing file, a folder, a device, a pipe).
[[nodiscard]] ArwReadResult readArwFile(const std::string& path, RxBuffer& buffer,
                                        platform::ReadResult* refusal = nullptr);

}  // namespace exchange
