// The receive thread of a download: reads the open serial port until an image with a matching sum
// has come in or it is told to stop, feeding the receiver and telling a listener what happens.
// The listener is called on this thread and must hand everything to the window thread itself
// (Qt forbids widget calls from here). Owns the thread; borrows the port, the program's buffer and
// success flag, and the listener, which must outlive Join().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "plugin_aladin/logic/aladinreceiver.h"

namespace komx1 {

class SerialPort;

class ReceiveThread {
public:
    class Listener {
    public:
        // Bytes of the current image so far; called after every read, and with 0 at the start
        // and after each image.
        virtual void Progress(int count, bool receiving) = 0;
        virtual void DataStarted() = 0;
        // The sum did not match. The thread then waits until AcknowledgeChecksumError() or
        // Stop(), purges the port's input and waits for a new preamble.
        virtual void ChecksumError() = 0;
        // After a wrong sum, once the input is purged: what comes from now on is read.
        virtual void InputPurged() {}
        // The device stopped answering reads (unplugged, the line hung up): the thread ends.
        // error: the system's error number, 0 when the line hung up.
        virtual void PortFailed(int error) = 0;
        // Last call of the thread: success when an image came in and the flag was set.
        virtual void Finished(bool success) = 0;

    protected:
        ~Listener() = default;
    };

    ReceiveThread(SerialPort& port, std::uint8_t* buffer, char* successFlag, AladinReceiver::Clock clock,
                  Listener& listener);
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    void Start();
    // Any thread: asks the thread to end and aborts its pending read. Never lost, even before the
    // read is pending.
    void Stop();
    // Waits until the thread has ended; nothing when it was never started.
    void Join();
    void AcknowledgeChecksumError();
    bool running() const { return running_.load(); }

private:
    void Run();
    void WaitForAcknowledge();

    SerialPort& port_;
    std::uint8_t* buffer_;
    char* successFlag_;
    AladinReceiver receiver_;
    Listener& listener_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::mutex ackMutex_;
    std::condition_variable ackSignal_;
    bool acknowledged_ = false;
    std::thread thread_;
};

}  // namespace komx1
