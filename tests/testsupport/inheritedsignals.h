// The signals that were ignored when the test program began. A run under nohup ignores SIGHUP, a
// background job of a script SIGINT and SIGQUIT; the program rightly keeps a signal ignored that it
// inherited so, and a test of the end on such a signal has nothing to see. It skips that signal,
// and says so.
#pragma once

#include <signal.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

namespace detail {
inline std::array<bool, NSIG> ignoredSignalsNow() {
    std::array<bool, NSIG> ignored{};
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction current {};
        ignored[static_cast<std::size_t>(s)] =
            ::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }
    return ignored;
}
// Taken before main runs, before any test or the program's own start sets a handler.
inline const std::array<bool, NSIG> ignoredAtStart = ignoredSignalsNow();
}  // namespace detail

inline bool ignoredWhenTheRunBegan(int signal) {
    return signal > 0 && signal < NSIG && detail::ignoredAtStart[static_cast<std::size_t>(signal)];
}

// The signals of the list that were not ignored when the run began; the others go into skipped.
inline std::vector<int> signalsToTest(std::initializer_list<int> wanted, std::vector<int>& skipped) {
    std::vector<int> tested;
    for (const int s : wanted) (ignoredWhenTheRunBegan(s) ? skipped : tested).push_back(s);
    return tested;
}

// Why the signals were left out: for GTEST_SKIP.
inline std::string ignoredSignalsReason(const std::vector<int>& skipped) {
    std::string names;
    for (const int s : skipped) {
        if (!names.empty()) names += ", ";
        const char* name = sigabbrev_np(s);
        names += name ? "SIG" + std::string(name) : "signal " + std::to_string(s);
    }
    return names + (skipped.size() == 1 ? " was" : " were") +
           " ignored when the tests began (run under nohup or as a background job), and the program "
           "keeps a signal ignored that it inherited so: not tested";
}

}  // namespace testsupport
