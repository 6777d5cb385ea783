// Limits the size of every file the test process writes, for one scope: writes past the limit fail
// (EFBIG) as on a full disk, for root too. The signal such a write raises is ignored meanwhile.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        active_ = getrlimit(RLIMIT_FSIZE, &previous_) == 0;
        if (!active_) return;
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous_;
        small.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~ScopedFileSizeLimit() {
        if (active_) setrlimit(RLIMIT_FSIZE, &previous_);
        if (previousHandler_ != SIG_ERR) std::signal(SIGXFSZ, previousHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // The limit holds.
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_ERR;
    bool active_ = false;
};

}  // namespace testsupport
