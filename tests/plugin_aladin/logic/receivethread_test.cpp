// The serial port and the receive thread against a pseudo-terminal playing the Aladin: a good
// image, a wrong sum followed by a good one, a stop that comes before any read is pending, and an
// adapter pulled out while the thread waits.
#include "plugin_aladin/logic/receivethread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/comport.h"
#include "plugin_aladin/logic/portmessage.h"
#include "plugin_aladin/logic/serialport.h"
#include "testsupport/aladinplayer.h"
#include "testsupport/tempdir.h"

namespace {

using namespace std::chrono_literals;

const std::string realImage = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";

// A fixed clock makes the stamp written after the image predictable.
std::time_t fixedClock() {
    return 1797262032;
}

// Records what the thread reports; the test waits for a report with a time limit, never forever.
class Recorder final : public komx1::ReceiveThread::Listener {
public:
    // The bool is ignored; only the latest count is kept, and waiters are woken so waitForCount
    // sees it.
    void Progress(int count, bool) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        lastCount = count;
        changed_.notify_all();
    }
    void DataStarted() override { note("data"); }
    void ChecksumError() override { note("checksum"); }
    void InputPurged() override { note("purged"); }
    // portError is written outside the lock and read with load(), which is why it is atomic.
    void PortFailed(int error) override {
        portError = error;
        note("port");
    }
    // waitFor compares whole strings. So waitFor("finished") matches only a failed or stopped end,
    // and a successful one records finished ok instead.
    void Finished(bool success) override { note(success ? "finished ok" : "finished"); }

    bool waitFor(const std::string& what, std::chrono::milliseconds limit = 5000ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate scans every recorded event under the lock, so a report made before the
        // wait began still counts.
        return changed_.wait_for(lock, limit, [&] {
            for (const auto& e : events) {
                if (e == what) return true;
            }
            return false;
        });
    }
    bool waitForCount(int atLeast, std::chrono::milliseconds limit = 5000ms) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return lastCount >= atLeast; });
    }
    // Returns a copy taken under the lock, so the test never reads events while the thread appends
    // to them.
    std::vector<std::string> snapshot() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return events;
    }

    std::vector<std::string> events;
    int lastCount = 0;
    std::atomic<int> portError{-1};
    int progressCalls = 0;

private:
    void note(const std::string& what) {
        const std::lock_guard<std::mutex> lock(mutex_);
        events.push_back(what);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
};

class ReceiveThreadTest : public testing::Test {
protected:
    // Each test starts with the port open on the player's pseudo-terminal and the image already
    // read. An empty device name means no pseudo-terminal was made.
    void SetUp() override {
        ASSERT_FALSE(player.device().empty());
        ASSERT_TRUE(port.Open(player.device()));
        image = testsupport::readFile(realImage);
        ASSERT_EQ(image.size(), 2054u);
    }

    testsupport::AladinPlayer player;
    komx1::SerialPort port;
    // The buffer holds 2050 received bytes plus the four-byte stamp. success is the flag the
    // thread sets to 1 only for a whole image.
    std::array<std::uint8_t, 2056> buffer{};
    char success = 0;
    Recorder recorder;
    std::string image;
};

TEST_F(ReceiveThreadTest, TheRealImageSetsTheFlagAndEndsTheThread) {
    komx1::ReceiveThread thread(port, buffer.data(), &success, fixedClock, recorder);
    thread.Start();
    ASSERT_TRUE(player.SendImage(image));
    ASSERT_TRUE(recorder.waitFor("finished ok"));
    thread.Join();
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(success, 1);
    // The first 2050 bytes must match byte for byte. The chars are compared as unsigned values, so
    // bytes above 127 compare equal.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 2050, buffer.begin(),
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string>{"data", "finished ok"}));
}

TEST_F(ReceiveThreadTest, AWrongSumIsReportedAndTheNextImageIsTaken) {
    komx1::ReceiveThread thread(port, buffer.data(), &success, fixedClock, recorder);
    thread.Start();
    std::string bad = image;
    // Offset 2048 is the sum's low byte, after four preamble bytes and 2044 data bytes.
    bad[2048] = static_cast<char>(bad[2048] ^ 1);
    ASSERT_TRUE(player.SendImage(bad));
    ASSERT_TRUE(recorder.waitFor("checksum"));
    EXPECT_EQ(success, 0);
    // The thread waits for the acknowledgement and reports nothing meanwhile; it says when it has
    // purged the input, and only then may the good image come in (sent before, it would be purged
    // with the rest).
    EXPECT_FALSE(recorder.waitFor("purged", 50ms)) << "purged before the acknowledgement";
    thread.AcknowledgeChecksumError();
    ASSERT_TRUE(recorder.waitFor("purged"));
    ASSERT_TRUE(player.SendImage(image));
    ASSERT_TRUE(recorder.waitFor("finished ok"));
    thread.Join();
    EXPECT_EQ(success, 1);
    EXPECT_EQ(recorder.snapshot(),
              (std::vector<std::string>{"data", "checksum", "purged", "data", "finished ok"}));
}

TEST_F(ReceiveThreadTest, AStopBeforeAnyReadIsNeverLost) {
    // Twenty rounds give a stop many chances to land before the thread's first read. Each round
    // has its own Recorder, so an earlier round's report cannot satisfy the wait.
    for (int round = 0; round < 20; ++round) {
        Recorder r;
        komx1::ReceiveThread thread(port, buffer.data(), &success, fixedClock, r);
        thread.Start();
        thread.Stop();
        ASSERT_TRUE(r.waitFor("finished", 2000ms)) << "round " << round;
        thread.Join();
    }
    EXPECT_EQ(success, 0);
}

TEST_F(ReceiveThreadTest, AStopDuringATransferLeavesTheFlagClear) {
    komx1::ReceiveThread thread(port, buffer.data(), &success, fixedClock, recorder);
    thread.Start();
    // Only the first 1000 wire bytes are sent, so the transfer is still unfinished when Stop
    // comes.
    ASSERT_TRUE(player.Send(testsupport::AladinPlayer::wire(image, 0, 1000)));
    // A count of 1000 shows the thread is inside the data, not still synchronising, when it is
    // stopped.
    ASSERT_TRUE(recorder.waitForCount(1000));
    thread.Stop();
    ASSERT_TRUE(recorder.waitFor("finished"));
    thread.Join();
    EXPECT_EQ(success, 0);
}

TEST_F(ReceiveThreadTest, AnUnpluggedAdapterEndsTheThreadWithAPortFailure) {
    komx1::ReceiveThread thread(port, buffer.data(), &success, fixedClock, recorder);
    thread.Start();
    ASSERT_TRUE(player.Send(testsupport::AladinPlayer::wire(image, 0, 300)));
    ASSERT_TRUE(recorder.waitForCount(300));
    // The line drops while the thread waits for more bytes. The expected reports contain no
    // checksum error, only the port failure and the end.
    player.Unplug();
    ASSERT_TRUE(recorder.waitFor("finished"));
    thread.Join();
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string>{"data", "port", "finished"}));
    const int error = recorder.portError.load();
    EXPECT_TRUE(error == 0 || error == EIO) << error << ": a hang-up (0), or the system's reason";
    EXPECT_EQ(success, 0);
}

TEST(SerialPort, RefusesWhatIsNoSerialDevice) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("plain"), "x");
    komx1::SerialPort port;
    struct Refusal {
        std::string device;
        int error;
    };
    // A plain file and a directory are not terminals (ENOTTY); a missing path and an empty name
    // give ENOENT. After every refusal the port stays closed.
    for (const Refusal& r : {Refusal{dir.file("plain"), ENOTTY}, Refusal{dir.file("missing"), ENOENT},
                             Refusal{"", ENOENT}, Refusal{dir.path().string(), ENOTTY}}) {
        EXPECT_FALSE(port.Open(r.device)) << r.device;
        EXPECT_EQ(port.lastError(), r.error) << r.device;
    }
    EXPECT_FALSE(port.isOpen());
}

TEST(PortMessage, AddsTheSystemsReasonAndForARefusedPermissionTheGroup) {
    const std::string text = "Port COM1 (/dev/ttyUSB0) cannot be opened or set up.";
    const std::string group = "Add your user to the group dialout.";
    // Only EACCES and EPERM add the group hint. Any other nonzero code adds just the system's text
    // and a full stop, and 0 adds nothing.
    EXPECT_EQ(komx1::portMessage(text, EACCES, group),
              text + "\n\n" + std::strerror(EACCES) + ".\n\n" + group);
    EXPECT_EQ(komx1::portMessage(text, EPERM, group), text + "\n\n" + std::strerror(EPERM) + ".\n\n" + group);
    EXPECT_EQ(komx1::portMessage(text, ENOENT, group), text + "\n\n" + std::strerror(ENOENT) + ".")
        << "the group helps only where permission was refused";
    EXPECT_EQ(komx1::portMessage(text, 0, group), text) << "no reason: the text alone";
}

TEST(ComPort, MapsComNumbersOntoDevices) {
    ::unsetenv("PELAGORDIN_COM7");
    const std::string usb = "/dev/ttyUSB6";
    const bool hasUsb = ::access(usb.c_str(), F_OK) == 0;
    // Without the variable, COM7 maps to ttyUSB6 if that device exists, otherwise to ttyS6: the
    // COM number minus one.
    EXPECT_EQ(platform::comDevicePath(7), hasUsb ? usb : "/dev/ttyS6");
    ::setenv("PELAGORDIN_COM7", "/tmp/some-device", 1);
    EXPECT_EQ(platform::comDevicePath(7), "/tmp/some-device");
    ::setenv("PELAGORDIN_COM7", "", 1);
    EXPECT_EQ(platform::comDevicePath(7), hasUsb ? usb : "/dev/ttyS6") << "an empty variable maps nothing";
    ::unsetenv("PELAGORDIN_COM7");
    // Numbers below 1 map to no device.
    EXPECT_EQ(platform::comDevicePath(0), "");
    EXPECT_EQ(platform::comDevicePath(-3), "");

    testsupport::AladinPlayer player;
    // After mapCom(9), probeComPort(9) must find a working port. The COM9 variable is removed
    // afterwards so no mapping carries into later tests.
    player.mapCom(9);
    EXPECT_TRUE(platform::probeComPort(9));
    ::unsetenv("PELAGORDIN_COM9");
}

}  // namespace
