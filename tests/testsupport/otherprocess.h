// A second process standing in for a second running program: it runs hold, which takes what that
// program would hold (such as a logbook's locks) and then calls holding(whether it got it); that
// call returns, and the process ends, at end() or when the object goes.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testsupport {

class OtherProcess {
public:
    using Holding = std::function<void(bool got)>;
    explicit OtherProcess(const std::function<void(const Holding& holding)>& hold) {
        int ready[2];
        int done[2];
        if (pipe(ready) != 0) return;
        if (pipe(done) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(done[1]);  // else the parent's close would never reach us as end of file
            hold([&](bool got) {
                const char answer = got ? '1' : '0';
                char end;
                (void)!write(ready[1], &answer, 1);
                (void)!read(done[0], &end, 1);
            });
            _exit(0);
        }
        close(ready[1]);
        close(done[0]);
        done_ = done[1];
        char answer = 0;
        holding_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == '1';
        close(ready[0]);
    }
    ~OtherProcess() { end(); }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // What hold said it got.
    bool holding() const { return holding_; }
    // Lets the process end and waits for it.
    void end() {
        if (done_ >= 0) close(done_);
        done_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int done_ = -1;
    bool holding_ = false;
};

}  // namespace testsupport
