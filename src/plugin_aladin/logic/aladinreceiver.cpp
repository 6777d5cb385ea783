#include "plugin_aladin/logic/aladinreceiver.h"

#include "plugin_interface/komxplugin.h"

namespace komx1 {

namespace {

constexpr std::uint8_t sync = 0xAA;
constexpr std::uint8_t syncEnd = 0x00;
constexpr int preambleLength = 4;

void putLittleEndian32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::uint8_t ReverseBits(std::uint8_t byte) {
    std::uint8_t reversed = 0;
    for (int i = 0; i < 8; ++i) {
        if (byte & (1u << i)) reversed = static_cast<std::uint8_t>(reversed | (0x80u >> i));
    }
    return reversed;
}

AladinReceiver::AladinReceiver(std::uint8_t* buffer, Clock clock) : buffer_(buffer), clock_(clock) {
    Reset();
}

void AladinReceiver::Reset() {
    count_ = 0;
    receiving_ = false;
    buffer_[0] = sync;
}

int AladinReceiver::bytesWanted() const {
    if (count_ < preambleLength) return 1;
    return static_cast<int>(komx::rxImageBytes) - count_;
}

AladinReceiver::Event AladinReceiver::Feed(std::uint8_t wireByte) {
    const std::uint8_t byte = ReverseBits(wireByte);
    if (count_ < preambleLength) {
        if (byte == sync) {
            // A longer run (line noise, a slow start) keeps the three the preamble holds.
            if (count_ < 3) buffer_[count_++] = sync;
        } else if (byte == syncEnd && count_ >= 2) {
            // A preamble of only two AA bytes is accepted and completed.
            buffer_[2] = sync;
            buffer_[3] = syncEnd;
            count_ = preambleLength;
        } else {
            count_ = 0;
        }
        return Event::None;
    }

    Event event = Event::None;
    if (!receiving_) {
        receiving_ = true;
        event = Event::DataStarted;
    }
    buffer_[count_++] = byte;
    if (count_ == static_cast<int>(komx::rxImageBytes)) return Check();
    return event;
}

AladinReceiver::Event AladinReceiver::Check() {
    // The time is taken when the last byte arrives, before the sum is tested.
    const std::time_t now = clock_ ? clock_() : std::time(nullptr);
    unsigned sum = 0;
    for (std::size_t i = 0; i < komx::rxChecksumOffset; ++i) sum += buffer_[i];
    const unsigned stored = buffer_[komx::rxChecksumOffset] | buffer_[komx::rxChecksumOffset + 1] << 8;
    count_ = 0;
    if ((sum & 0xFFFFu) != stored) {
        receiving_ = false;
        return Event::ChecksumError;
    }
    putLittleEndian32(buffer_ + komx::rxStampOffset, static_cast<std::uint32_t>(now));
    return Event::Complete;
}

}  // namespace komx1
