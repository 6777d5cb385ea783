// Plays an Aladin on a pseudo-terminal: the slave side is the serial device the download opens
// (its path goes where COM n is looked up), the master side writes what the dive computer puts on
// the wire: every byte bit-reversed, an image as the preamble 55 55 55 00 then 2046 bytes.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

inline std::uint8_t wireByte(std::uint8_t value) {
    std::uint8_t reversed = 0;
    for (int i = 0; i < 8; ++i) {
        if (value & (1u << i)) reversed = static_cast<std::uint8_t>(reversed | (0x80u >> i));
    }
    return reversed;
}

class AladinPlayer {
public:
    AladinPlayer() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            if (const char* name = ::ptsname(master_)) device_ = name;
        }
    }
    ~AladinPlayer() { Unplug(); }
    AladinPlayer(const AladinPlayer&) = delete;
    AladinPlayer& operator=(const AladinPlayer&) = delete;

    // The device the download opens; empty when no pseudo-terminal could be made.
    const std::string& device() const { return device_; }
    // COM n becomes this device for the program and the plug-in.
    void mapCom(int n) const { ::setenv(("PELAGORDIN_COM" + std::to_string(n)).c_str(), device_.c_str(), 1); }

    // The bytes of a buffer (2050 or more: preamble, image and sum) as the wire carries them.
    static std::vector<std::uint8_t> wire(const std::string& buffer, std::size_t from = 0,
                                          std::size_t to = 2050) {
        std::vector<std::uint8_t> out;
        for (std::size_t i = from; i < to && i < buffer.size(); ++i) {
            out.push_back(wireByte(static_cast<std::uint8_t>(buffer[i])));
        }
        return out;
    }
    // Sends raw wire bytes; false when they could not all be written.
    bool Send(const std::vector<std::uint8_t>& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Writes what the line takes now without waiting (before the device is opened, the
    // pseudo-terminal holds only a few kilobytes); the bytes written.
    std::size_t Offer(const std::vector<std::uint8_t>& bytes) const {
        const int flags = ::fcntl(master_, F_GETFL);
        ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        ::fcntl(master_, F_SETFL, flags);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Sends the first 2050 bytes of an image buffer (an .ARW file's content) as the Aladin does.
    bool SendImage(const std::string& buffer) const { return Send(wire(buffer)); }
    // Pulls the adapter out: the device's reads fail from now on.
    void Unplug() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string device_;
};

}  // namespace testsupport
