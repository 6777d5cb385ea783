// Builds Aladin receive buffers for tests from the image layout: a device that logs dives one
// after another (entry at the log index, profile after the end pointer) and setters for every field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/aladinimage.h"

namespace testsupport {

struct AladinEntry {
    std::uint8_t flags = 0;
    std::uint8_t minutes = 0x45;      // packed decimal
    std::uint16_t depthCounts = 128;  // 0.15625 m steps: 20 m
    std::uint8_t intervalHours = 0;
    std::uint8_t intervalMinutes = 0;
    std::uint8_t pressure = 0;
    std::uint32_t clock = 0;        // half-seconds
    std::uint8_t temperature = 80;  // 0.25 degree steps: 20 degrees
};

class AladinImageBuilder {
public:
    // Device clock at 2 * 600000000 half-seconds: 2013-01-05 09:40:01 UTC; the stamp says the same.
    static constexpr std::uint32_t defaultClock = 1200000000u;
    static constexpr std::uint32_t defaultNow = defaultClock / 2 + aladin::epoch;

    AladinImageBuilder() {
        for (std::size_t i = 0; i < aladin::preamble.size(); ++i) buffer[i] = aladin::preamble[i];
        setModel(63);
        setSerial(123456);
        setBattery(255);
        setCounter(0);
        setLogIndex(0);
        setProfileEnd(aladin::profileRingSize - 1);  // the first dive's marker goes to position 0
        setDeviceClock(defaultClock);
        setStamp(defaultNow);
    }

    void set8(std::size_t imageOffset, std::uint8_t v) { buffer[aladin::imageOffset + imageOffset] = v; }
    void setBE(std::size_t imageOffset, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            set8(imageOffset + static_cast<std::size_t>(i),
                 static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i))));
    }
    std::uint8_t ring(unsigned position) const { return buffer[aladin::imageOffset + position]; }
    void setRing(unsigned position, std::uint8_t v) { set8(position % aladin::profileRingSize, v); }

    void setModel(int model) { set8(aladin::modelOffset, static_cast<std::uint8_t>(model)); }
    void setSerial(std::uint32_t serial) { setBE(aladin::serialOffset, serial, 3); }
    void setBattery(std::uint8_t reading) { set8(aladin::batteryOffset, reading); }
    void setDeviceFlags(std::uint8_t flags) { set8(aladin::deviceFlagsOffset, flags); }
    void setCounter(std::uint16_t counter) { setBE(aladin::diveCounterOffset, counter, 2); }
    void setLogIndex(std::uint8_t index) { set8(aladin::logIndexOffset, index); }
    void setProfileEnd(unsigned end) {
        set8(aladin::profileEndOffset, static_cast<std::uint8_t>(end & 0xFF));
        set8(aladin::profileEndOffset + 1, static_cast<std::uint8_t>((end >> 8) << 1));
    }
    unsigned profileEnd() const {
        return ((buffer[aladin::imageOffset + aladin::profileEndOffset + 1] >> 1) << 8 |
                buffer[aladin::imageOffset + aladin::profileEndOffset]) &
               0x7FF;
    }
    void setDeviceClock(std::uint32_t clock) { setBE(aladin::clockOffset, clock, 4); }
    void setStamp(std::uint32_t stamp) {
        for (int i = 0; i < 4; ++i)
            buffer[aladin::stampOffset + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(stamp >> (8 * i));
    }
    int logIndex() const { return buffer[aladin::imageOffset + aladin::logIndexOffset]; }

    void setEntry(int k, const AladinEntry& e) {
        const std::size_t at = aladin::logRingOffset + static_cast<std::size_t>(k) * aladin::logEntrySize;
        set8(at + 0, e.flags);
        set8(at + 1, e.minutes);
        setBE(at + 2, e.depthCounts << 6, 2);
        set8(at + 4, e.intervalHours);
        set8(at + 5, e.intervalMinutes);
        set8(at + 6, e.pressure);
        setBE(at + 7, e.clock, 4);
        set8(at + 11, e.temperature);
    }

    // Writes a marker after the end pointer, then the profile bytes; the end pointer moves to the
    // last byte written. Returns the ring position of the marker.
    unsigned writeProfile(const std::vector<std::uint8_t>& bytes) {
        const unsigned marker = (profileEnd() + 1) % aladin::profileRingSize;
        setRing(marker, aladin::profileMarker);
        unsigned last = marker;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            last = (marker + 1 + static_cast<unsigned>(i)) % aladin::profileRingSize;
            setRing(last, bytes[i]);
        }
        setProfileEnd(last);
        return marker;
    }

    // What the device does at the end of a dive: the entry at the log index, the counter up, the
    // profile after the previous one.
    unsigned logDive(const AladinEntry& entry, const std::vector<std::uint8_t>& profile) {
        setEntry(logIndex(), entry);
        setLogIndex(static_cast<std::uint8_t>((logIndex() + 1) % aladin::logEntryCount));
        setCounter(static_cast<std::uint16_t>(counter() + 1));
        return writeProfile(profile);
    }
    int counter() const {
        return buffer[aladin::imageOffset + aladin::diveCounterOffset] << 8 |
               buffer[aladin::imageOffset + aladin::diveCounterOffset + 1];
    }

    // Seals the buffer with its checksum.
    void seal() {
        const std::uint16_t sum = aladin::bufferChecksum(buffer.data());
        buffer[aladin::checksumOffset] = static_cast<std::uint8_t>(sum & 0xFF);
        buffer[aladin::checksumOffset + 1] = static_cast<std::uint8_t>(sum >> 8);
    }

    exchange::AladinImage image() const {
        return exchange::AladinImage(buffer.data() + aladin::imageOffset, aladin::convertedSize);
    }
    std::string bytes() const { return std::string(buffer.begin(), buffer.begin() + aladin::bufferSize); }

    std::array<std::uint8_t, aladin::bufferReserve> buffer{};
};

// Device clock of a start `secondsBefore` the default device time.
inline std::uint32_t clockBefore(std::uint32_t secondsBefore) {
    return AladinImageBuilder::defaultClock - 2 * secondsBefore;
}

// Profile bytes: a header of headerLength bytes of 0x11, then one sample per depth count (event
// bits 0), with warningByte (and 0xEE for model 164) after every third sample.
inline std::vector<std::uint8_t> profileBytes(std::size_t headerLength, const std::vector<unsigned>& counts,
                                              bool twoAfterThird = false, std::uint8_t warningByte = 0x10) {
    std::vector<std::uint8_t> bytes(headerLength, 0x11);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        bytes.push_back(static_cast<std::uint8_t>(counts[i] >> 2));
        bytes.push_back(static_cast<std::uint8_t>((counts[i] & 3) << 6));
        if ((i + 1) % 3 == 0) {
            bytes.push_back(warningByte);
            if (twoAfterThird) bytes.push_back(0xEE);
        }
    }
    return bytes;
}

}  // namespace testsupport
