#include "plugin_aladin/logic/serialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace komx1 {

SerialPort::SerialPort() : abortFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SerialPort::~SerialPort() {
    Close();
    if (abortFd_ >= 0) ::close(abortFd_);
}

bool SerialPort::Open(const std::string& device) {
    Close();
    lastError_ = 0;
    if (abortFd_ < 0) {
        lastError_ = EMFILE;
        return false;
    }
    if (device.empty()) {
        lastError_ = ENOENT;
        return false;
    }
    // Non-blocking, so that opening never waits for the carrier; reads wait in poll().
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        lastError_ = ENOTTY;
        return false;
    }
    (void)::ioctl(fd, TIOCEXCL);  // not shared: a second open is refused

    termios settings{};
    if (::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetispeed(&settings, B19200);
        ::cfsetospeed(&settings, B19200);
        settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        settings.c_cflag |= CS8 | CLOCAL | CREAD;
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        (void)::tcsetattr(fd, TCSANOW, &settings);
    }
    // The adapter draws its power from DTR; RTS stays low.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIS, &dtr);
    (void)::ioctl(fd, TIOCMBIC, &rts);
    (void)::tcflush(fd, TCIFLUSH);
    fd_ = fd;
    return true;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    (void)::tcflush(fd_, TCIFLUSH);
    // The exclusion belongs to the device, not to this descriptor: where the line's other end stays
    // open (a pseudo-terminal, a virtual or network port) it would outlive the close and keep the
    // next open out.
    (void)::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

SerialPort::ReadResult SerialPort::Read(std::uint8_t* data, std::size_t max, std::size_t& got) {
    got = 0;
    if (fd_ < 0) {
        lastError_ = EBADF;
        return ReadResult::Failed;
    }
    for (;;) {
        pollfd watched[2] = {{abortFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            return ReadResult::Failed;
        }
        if (watched[0].revents & POLLIN) {
            eventfd_t pending = 0;
            (void)::eventfd_read(abortFd_, &pending);
            return ReadResult::Aborted;
        }
        if (watched[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            const ssize_t n = ::read(fd_, data, max);
            if (n > 0) {
                got = static_cast<std::size_t>(n);
                return ReadResult::Data;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // 0 bytes from a readable device, EIO or ENXIO: the adapter was unplugged or the
            // line hung up. Going round again would only spin.
            lastError_ = n < 0 ? errno : 0;
            return ReadResult::Failed;
        }
    }
}

void SerialPort::AbortRead() {
    if (abortFd_ >= 0) (void)::eventfd_write(abortFd_, 1);
}

void SerialPort::PurgeInput() {
    if (fd_ >= 0) (void)::tcflush(fd_, TCIFLUSH);
}

}  // namespace komx1
