// The signals that ask the program to end: SIGTERM (a shut-down, a log-out, kill), SIGHUP (the
// terminal it runs in was closed) and SIGINT (Ctrl+C in that terminal). Their default action would
// end the program at once, with the user's unsaved work. A signal the program was started with
// ignored (nohup, a background job) stays ignored. SIGQUIT keeps its default: it asks for a core
// dump, at once. The handler only writes the signal's number into a pipe; the window's
// event loop watches the pipe and runs the close path, without questions, outside the handler.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>

namespace platform {

// The signals above: SIGTERM, SIGHUP and SIGINT.
std::span<const int> endSignalNumbers();

// Installs the handlers (once per process) and returns the descriptor to watch for reading; -1
// when no pipe could be made (the signals then keep their default action).
int installEndSignals();

// The number of a signal that arrived and was not yet taken; 0 when none is waiting.
int takeEndSignal();

// Gives the signals to end their default action again (a child process that must not answer for
// the program).
void resetEndSignals();

// While one lives (around a call into a download module), the program's end handlers are kept in
// place: where the called code has put a disposition of its own in the place of one (a module's
// SIGTERM handler), the program's handler is put back within watchIntervalMs, and the module's
// handler is still called after the program has noted the request, so that the module winds down
// too. Nothing is watched where installEndSignals() was not called.
class EndSignalWatch {
public:
    static constexpr int watchIntervalMs = 10;
    EndSignalWatch();
    ~EndSignalWatch();
    EndSignalWatch(const EndSignalWatch&) = delete;
    EndSignalWatch& operator=(const EndSignalWatch&) = delete;

private:
    void watch();
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// Children the program starts to run code it cannot vouch for (a download module asked for its
// id): a signal to end that one of them, or a process of its process group, sends the program is
// not the user's and is dropped. The parent takes a slot before it makes the child; the child
// names itself in the slot before any such code runs (the slots are shared with the children);
// the parent gives the slot back once the child is reaped and its group ended. -1: none free.
int takeUntrustedSlot();
void nameUntrustedChild(int slot);
void releaseUntrustedSlot(int slot);

}  // namespace platform
