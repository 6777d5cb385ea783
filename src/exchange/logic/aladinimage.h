// The one byte format both deliverables share: the receive buffer of an Uwatec Aladin download,
// which is also the whole content of a saved raw-image file (".ARW"). The download plug-in fills
// the buffer and never interprets it, so this header includes nothing of the program and may be
// included by the plug-in as it stands.
//
// Buffer: the 4-byte preamble AA AA AA 00, the 2044-byte memory image of the dive computer, a
// 16-bit little-endian checksum and the 32-bit little-endian host time of reception. Offsets below
// marked "image" count from the start of the memory image (buffer offset minus 4).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace aladin {

// Buffer layout, bytes.
inline constexpr std::size_t bufferSize = 2054;     // what a download and an .ARW file hold
inline constexpr std::size_t bufferReserve = 2056;  // what the caller of a download allocates
inline constexpr std::size_t imageOffset = 4;       // the memory image within the buffer
inline constexpr std::size_t imageSize = 2044;
inline constexpr std::size_t checksumOffset = 2048;  // buffer offset, u16 little-endian
inline constexpr std::size_t stampOffset = 2050;     // buffer offset, time_t as u32 little-endian
// The conversion reads the memory image together with the checksum and time stamp behind it.
inline constexpr std::size_t convertedSize = bufferSize - imageOffset;  // 2050
inline constexpr std::array<std::uint8_t, 4> preamble{0xAA, 0xAA, 0xAA, 0x00};
inline constexpr unsigned preambleSum = 0xAA * 3;  // 510

// Image layout.
inline constexpr std::size_t profileRingSize = 1536;  // image 0: ring of profile bytes, 1535 wraps to 0
inline constexpr std::size_t logRingOffset = 1536;    // 37 logbook entries of 12 bytes
inline constexpr int logEntryCount = 37;
inline constexpr std::size_t logEntrySize = 12;
inline constexpr std::size_t modelOffset = 1980;        // u8 model code
inline constexpr std::size_t deviceFlagsOffset = 2002;  // bit 1 and bit 0 kept by the logbook
inline constexpr std::size_t serialOffset = 2029;       // u24 big-endian
inline constexpr std::size_t batteryOffset = 2032;      // u8 reading 0..255
inline constexpr std::size_t diveCounterOffset = 2034;  // u16 big-endian
inline constexpr std::size_t logIndexOffset = 2036;     // u8: the entry written next (the oldest)
inline constexpr std::size_t profileEndOffset = 2038;   // u11: low byte, then high part << 1
inline constexpr std::size_t clockOffset = 2040;        // u32 big-endian, half-seconds
inline constexpr std::size_t imageStampOffset = stampOffset - imageOffset;  // 2046

// Logbook entry layout, bytes from the start of the entry.
inline constexpr std::size_t entryFlags =
    0;  // 7-6 altitude class - 1; 5, 4, 3, 0 alarms; 2 +100 min; 1 repetitive
inline constexpr std::size_t entryMinutes = 1;          // two packed decimal digits
inline constexpr std::size_t entryDepth = 2;            // u16 big-endian; value >> 6 counts 0.15625 m
inline constexpr std::size_t entryIntervalHours = 4;    // packed decimal
inline constexpr std::size_t entryIntervalMinutes = 5;  // packed decimal
inline constexpr std::size_t entryPressure = 6;         // bar used
inline constexpr std::size_t entryClock = 7;            // u32 big-endian, half-seconds on the device clock
inline constexpr std::size_t entryTemperature = 11;     // steps of 0.25 degrees Celsius

inline constexpr std::uint8_t profileMarker = 0xFF;  // precedes every dive's bytes in the profile ring

// Device clock value 0 (half-seconds) is 1 January 1994, 00:00:01 at UTC+1.
inline constexpr std::uint32_t epoch = 757378801;

// Model codes whose profiles differ from the rest.
inline constexpr int modelAirZNitrox = 164;  // 25-byte profile header, two bytes after every third sample
inline constexpr int modelAirZO2 = 244;      // 24-byte profile header
inline constexpr int modelAirZ = 255;        // 24-byte profile header
inline constexpr int modelAladinAir = 28;    // pressure byte in steps of 1.3789 bar

// The checksum every buffer carries: the sum of buffer bytes 0..2047 modulo 65536. The preamble
// always adds preambleSum, so it is counted as that rather than read.
constexpr std::uint16_t bufferChecksum(const std::uint8_t* buffer) {
    unsigned sum = preambleSum;
    for (std::size_t i = imageOffset; i < checksumOffset; ++i) sum += buffer[i];
    return static_cast<std::uint16_t>(sum);
}

constexpr std::uint16_t storedChecksum(const std::uint8_t* buffer) {
    return static_cast<std::uint16_t>(buffer[checksumOffset] | buffer[checksumOffset + 1] << 8);
}

constexpr bool checksumMatches(const std::uint8_t* buffer) {
    return bufferChecksum(buffer) == storedChecksum(buffer);
}

}  // namespace aladin
