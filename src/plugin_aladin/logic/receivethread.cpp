#include "plugin_aladin/logic/receivethread.h"

#include <array>

#include "plugin_aladin/logic/serialport.h"
#include "plugin_interface/komxplugin.h"

namespace komx1 {

ReceiveThread::ReceiveThread(SerialPort& port, std::uint8_t* buffer, char* successFlag,
                             AladinReceiver::Clock clock, Listener& listener)
    : port_(port),
      buffer_(buffer),
      successFlag_(successFlag),
      receiver_(buffer, clock),
      listener_(listener) {}

ReceiveThread::~ReceiveThread() {
    Stop();
    Join();
}

void ReceiveThread::Start() {
    if (thread_.joinable() || !port_.isOpen() || !buffer_) return;
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void ReceiveThread::Stop() {
    stop_ = true;
    port_.AbortRead();
    {
        const std::lock_guard<std::mutex> lock(ackMutex_);
        acknowledged_ = true;
    }
    ackSignal_.notify_all();
}

void ReceiveThread::Join() {
    if (thread_.joinable()) thread_.join();
}

void ReceiveThread::AcknowledgeChecksumError() {
    {
        const std::lock_guard<std::mutex> lock(ackMutex_);
        acknowledged_ = true;
    }
    ackSignal_.notify_all();
}

void ReceiveThread::WaitForAcknowledge() {
    std::unique_lock<std::mutex> lock(ackMutex_);
    ackSignal_.wait(lock, [this] { return acknowledged_ || stop_.load(); });
    acknowledged_ = false;
}

void ReceiveThread::Run() {
    receiver_.Reset();
    listener_.Progress(0, receiver_.receiving());
    bool success = false;
    std::array<std::uint8_t, komx::rxImageBytes> chunk{};
    while (!stop_) {
        std::size_t got = 0;
        const auto wanted = static_cast<std::size_t>(receiver_.bytesWanted());
        const SerialPort::ReadResult read = port_.Read(chunk.data(), wanted, got);
        if (read == SerialPort::ReadResult::Aborted) continue;
        if (read == SerialPort::ReadResult::Failed) {
            listener_.PortFailed(port_.lastError());
            break;
        }
        for (std::size_t i = 0; i < got && !stop_; ++i) {
            switch (receiver_.Feed(chunk[i])) {
                case AladinReceiver::Event::None:
                    break;
                case AladinReceiver::Event::DataStarted:
                    listener_.DataStarted();
                    break;
                case AladinReceiver::Event::Complete:
                    if (successFlag_) *successFlag_ = 1;
                    success = true;
                    stop_ = true;
                    break;
                case AladinReceiver::Event::ChecksumError:
                    listener_.Progress(0, false);
                    listener_.ChecksumError();
                    WaitForAcknowledge();
                    port_.PurgeInput();
                    listener_.InputPurged();
                    // What was read with the bad image's last byte is dropped with the input.
                    got = 0;
                    break;
            }
        }
        listener_.Progress(receiver_.count(), receiver_.receiving());
    }
    running_ = false;
    listener_.Finished(success);
}

}  // namespace komx1
