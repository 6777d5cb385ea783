// The receiver of one Aladin memory image: bytes as they come off the wire go in one at a time,
// bit-reversed; it finds the preamble, collects the 2050 bytes of preamble, image and sum into the
// program's receive buffer, and at the 2050th byte stamps the time and tests the sum. It owns
// nothing: the buffer is the program's, the clock the caller's.
#pragma once

#include <cstdint>
#include <ctime>

namespace komx1 {

// Bit i moved to bit 7 - i: the Aladin sends every byte with its bit order reversed.
std::uint8_t ReverseBits(std::uint8_t byte);

class AladinReceiver {
public:
    enum class Event {
        None,
        DataStarted,    // the first byte after a preamble: the transfer is under way
        Complete,       // 2050 bytes with a matching sum; the time stamp is written
        ChecksumError,  // 2050 bytes whose sum does not match; waiting for a preamble again
    };
    using Clock = std::time_t (*)();

    // buffer: at least 2054 bytes, written only through this object.
    AladinReceiver(std::uint8_t* buffer, Clock clock);

    // Waiting for a preamble, nothing received.
    void Reset();
    // One byte as it came off the wire (not yet reversed).
    Event Feed(std::uint8_t wireByte);

    // Bytes of the current image so far (preamble included): 0..2049.
    int count() const { return count_; }
    // The first data byte of an image has arrived and no checksum error came since.
    bool receiving() const { return receiving_; }
    // How many wire bytes the next read may take without reading past the end of the image: a
    // whole image's remainder while receiving data, the rest of the preamble while synchronising.
    int bytesWanted() const;

private:
    Event Check();

    std::uint8_t* buffer_;
    Clock clock_;
    int count_ = 0;
    bool receiving_ = false;
};

}  // namespace komx1
