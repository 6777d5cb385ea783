// The download plug-in's receiver on a pseudo-terminal playing the Aladin (target: the real image
// at 19200 baud in its wire time plus under 50 ms; the receive thread under 5 % of a core while it
// waits for data).
//   BM_ReceiverStateMachine: the state machine alone, per wire byte.
//   BM_PtyUnpaced: the image written at once; port, thread and state machine, per wire byte.
//   BM_PtyAt19200Baud: the image written in 16-byte pieces at the pace of 19200 baud 8N1;
//     overhead_ms is the time from the last byte written to the end of the thread.
//   BM_WaitingCpu: the thread waiting one second for data; cpu_percent of one core.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin_aladin/logic/aladinreceiver.h"
#include "plugin_aladin/logic/receivethread.h"
#include "plugin_aladin/logic/serialport.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint8_t reversed(std::uint8_t b) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & (1u << i)) r = static_cast<std::uint8_t>(r | (0x80u >> i));
    }
    return r;
}

const std::vector<std::uint8_t>& wireImage() {
    static const std::vector<std::uint8_t> wire = [] {
        std::ifstream in(PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW", std::ios::binary);
        const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (image.size() != 2054) std::abort();
        std::vector<std::uint8_t> w;
        for (std::size_t i = 0; i < 2050; ++i) w.push_back(reversed(static_cast<std::uint8_t>(image[i])));
        return w;
    }();
    return wire;
}

std::time_t fixedClock() {
    return 1797262032;
}

class Done final : public komx1::ReceiveThread::Listener {
public:
    void Progress(int, bool) override {}
    void DataStarted() override {}
    void ChecksumError() override {}
    void PortFailed(int) override {}
    void Finished(bool ok) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        success = ok;
        at = Clock::now();
        signal_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        signal_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; });
    }
    bool success = false;
    Clock::time_point at;

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool finished_ = false;
};

// A pseudo-terminal: the master plays the Aladin, the slave is the port.
struct Pty {
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
        device = ::ptsname(master);
    }
    ~Pty() { ::close(master); }
    void write(const std::uint8_t* data, std::size_t n) const {
        while (n > 0) {
            const ssize_t w = ::write(master, data, n);
            if (w <= 0) std::abort();
            data += w;
            n -= static_cast<std::size_t>(w);
        }
    }
    int master;
    std::string device;
};

void BM_ReceiverStateMachine(benchmark::State& state) {
    const std::vector<std::uint8_t>& wire = wireImage();
    std::array<std::uint8_t, 2056> buffer{};
    for (auto _ : state) {
        komx1::AladinReceiver r(buffer.data(), fixedClock);
        komx1::AladinReceiver::Event last = komx1::AladinReceiver::Event::None;
        for (const std::uint8_t b : wire) last = r.Feed(b);
        if (last != komx1::AladinReceiver::Event::Complete) state.SkipWithError("no image");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_ReceiverStateMachine);

void BM_PtyUnpaced(benchmark::State& state) {
    const std::vector<std::uint8_t>& wire = wireImage();
    Pty pty;
    komx1::SerialPort port;
    if (!port.Open(pty.device)) state.SkipWithError("the port does not open");
    std::array<std::uint8_t, 2056> buffer{};
    for (auto _ : state) {
        char success = 0;
        Done done;
        komx1::ReceiveThread thread(port, buffer.data(), &success, fixedClock, done);
        thread.Start();
        pty.write(wire.data(), wire.size());
        done.wait();
        thread.Join();
        if (!done.success) state.SkipWithError("no image");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_PtyUnpaced)->Unit(benchmark::kMillisecond);

void BM_PtyAt19200Baud(benchmark::State& state) {
    const std::vector<std::uint8_t>& wire = wireImage();
    constexpr std::size_t piece = 16;
    // 10 bits a byte (start, 8 data, stop) at 19200 bit/s.
    const auto pieceTime = std::chrono::microseconds(piece * 10 * 1000000 / 19200);
    Pty pty;
    komx1::SerialPort port;
    if (!port.Open(pty.device)) state.SkipWithError("the port does not open");
    std::array<std::uint8_t, 2056> buffer{};
    double overheadMs = 0;
    double totalMs = 0;
    for (auto _ : state) {
        char success = 0;
        Done done;
        komx1::ReceiveThread thread(port, buffer.data(), &success, fixedClock, done);
        thread.Start();
        const Clock::time_point start = Clock::now();
        Clock::time_point next = start;
        for (std::size_t i = 0; i < wire.size(); i += piece) {
            next += pieceTime;
            std::this_thread::sleep_until(next);
            pty.write(wire.data() + i, std::min(piece, wire.size() - i));
        }
        const Clock::time_point lastByte = Clock::now();
        done.wait();
        thread.Join();
        if (!done.success) state.SkipWithError("no image");
        overheadMs += std::chrono::duration<double, std::milli>(done.at - lastByte).count();
        totalMs += std::chrono::duration<double, std::milli>(done.at - start).count();
    }
    state.counters["overhead_ms"] = overheadMs / static_cast<double>(state.iterations());
    state.counters["total_ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["wire_ms"] = static_cast<double>(wire.size()) * 10 * 1000 / 19200;
}
BENCHMARK(BM_PtyAt19200Baud)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_WaitingCpu(benchmark::State& state) {
    Pty pty;
    komx1::SerialPort port;
    if (!port.Open(pty.device)) state.SkipWithError("the port does not open");
    std::array<std::uint8_t, 2056> buffer{};
    double percent = 0;
    for (auto _ : state) {
        char success = 0;
        Done done;
        komx1::ReceiveThread thread(port, buffer.data(), &success, fixedClock, done);
        thread.Start();
        const double before = processCpuSeconds();
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double cpu = processCpuSeconds() - before;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        thread.Stop();
        thread.Join();
        percent += 100.0 * cpu / wall;
    }
    state.counters["cpu_percent"] = percent / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WaitingCpu)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
