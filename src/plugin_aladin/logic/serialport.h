// The serial port of a download: a device opened for reading without waiting for the carrier and
// held exclusively, set raw to 19200 baud 8N1 with DTR on and RTS off where the device allows, and
// read in blocking reads that another thread can abort. Owns the device and the abort signal.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace komx1 {

class SerialPort {
public:
    enum class ReadResult {
        Data,     // at least one byte
        Aborted,  // AbortRead() was called (before or during the read)
        Failed,   // the device is gone (an unplugged adapter) or refuses to be read
    };

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens and sets up the device; false when it cannot be opened (lastError() says why).
    // Settings the device refuses (a pseudo-terminal has no modem lines) are left as they are.
    bool Open(const std::string& device);
    bool isOpen() const { return fd_ >= 0; }
    // Clears pending errors, gives up the exclusive hold and closes the device; nothing when closed.
    void Close();

    // Waits until bytes arrive and reads at most max of them into data (got = how many), or
    // until AbortRead(). An abort that comes while no read is pending stays set until a read has
    // seen it, so it is never lost.
    ReadResult Read(std::uint8_t* data, std::size_t max, std::size_t& got);
    // Any thread.
    void AbortRead();
    // The system's error number of the last Open() or Read() that failed, on the thread that
    // called it; 0 when a read failed because the line hung up.
    int lastError() const { return lastError_; }
    // Drops what the driver holds of the input; the count of the receiver is not touched.
    void PurgeInput();

private:
    int fd_ = -1;
    int abortFd_ = -1;  // eventfd: readable while an abort is pending
    int lastError_ = 0;
};

}  // namespace komx1
