// The host's side of a download, driven against fake plug-ins: the calls in their order, the id
// gate, the id check, missing exports, the owner handed to each type of plug-in, and the image's
// sum tested again after the plug-in reported success.
#include "exchange/logic/pluginhost.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/comport.h"
#include "platform/endsignals.h"
#include "platform/logbooklock.h"
#include "testsupport/scopedenv.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;

const std::string fakes = FAKE_PLUGIN_DIR;
const std::string realImage = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";

// Whether the module at path is still mapped (asking does not load it).
bool stillLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Whether a module loaded from the program's sealed copy of a module file is still mapped.
bool sealedCopyMapped() {
    return testsupport::readFile("/proc/self/maps").find("memfd:pelagordin-module") != std::string::npos;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class PluginHost : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("FAKE_PLUGIN_LOG", log.c_str(), 1);
        ::setenv("FAKE_PLUGIN_IMAGE", realImage.c_str(), 1);
        request.selectedId = 2001;
        request.helpAvailable = true;
        request.helpFile = "/help/Pelagordin.HLP";
        for (std::size_t i = 0; i < request.texts.size(); ++i) request.texts[i] = "t" + std::to_string(i + 1);
        request.comPort = 3;
        request.ownerForm = &ownerForm;
        request.ownerWindow = &ownerWindow;
        request.loadingText = "Downloading:";
        request.handingText = "Handing over";
        request.status = [this](const std::string& s) { statuses.push_back(s); };
        buffer.fill(0x5A);  // what an earlier download left
    }
    void TearDown() override {
        ::unsetenv("FAKE_PLUGIN_LOG");
        ::unsetenv("FAKE_PLUGIN_IMAGE");
    }
    // A list holding one entry for the fake plug-in, copied into the temporary folder.
    void choose(const std::string& fake, int id, const std::string& as = "") {
        const std::string path = dir.file(as.empty() ? fake + ".DLL" : as);
        if (!fs::exists(path)) fs::copy_file(fakes + "/" + fake + ".DLL", path);
        plugins = {};
        ASSERT_TRUE(plugins.Add({"Fake " + fake, id, path}));
        request.selectedId = id;
    }
    exchange::DownloadOutcome run() {
        modulePath.clear();
        return exchange::runPluginDownload(plugins, request, buffer, modulePath);
    }
    std::vector<std::string> calls() const { return lines(testsupport::readFile(log)); }

    testsupport::TempDir dir;
    std::string log = dir.file("calls.log");
    int ownerForm = 0;
    int ownerWindow = 0;
    common::PluginList plugins;
    exchange::DownloadRequest request;
    exchange::RxBuffer buffer{};
    std::string modulePath;
    std::vector<std::string> statuses;
};

TEST_F(PluginHost, CallsThePlugInInItsOrderAndTakesTheCheckedImage) {
    choose("fake_ok", 2001);
    EXPECT_EQ(run(), exchange::DownloadOutcome::Received);
    // Asked for its id once, in the probe's child right before the load: the answer holds for the
    // very file loaded, so the loaded module is not asked again.
    std::vector<std::string> expected = {"GetDownloadId_", "SetDllHelpFile_ 1 /help/Pelagordin.HLP"};
    for (int slot = 1; slot <= 31; ++slot) {
        expected.push_back("SetDllText_ " + std::to_string(slot) + " t" + std::to_string(slot));
    }
    expected.insert(expected.end(), {"SetRxCom_ 3", "SetRxBuffer_ cleared", "SetSuccess_ 0", "GetDllType_",
                                     "GoForm_ form null"});
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Downloading: Fake fake_ok", "Handing over"}));
    const std::string image = testsupport::readFile(realImage);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin(),
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    EXPECT_TRUE(sealedCopyMapped()) << "a module that has run stays mapped";
}

TEST_F(PluginHost, DrivesOnlyIdsHoldingEveryBitOf0x7D0) {
    struct Case {
        std::int32_t selected;
        exchange::DownloadOutcome outcome;
    };
    choose("fake_dull", 2001);
    for (const Case& c :
         {Case{2001, exchange::DownloadOutcome::NoImage}, Case{-1, exchange::DownloadOutcome::NoPlugin},
          Case{1000, exchange::DownloadOutcome::NoPlugin}}) {
        request.selectedId = c.selected;
        EXPECT_EQ(run(), c.outcome) << c.selected;
    }
    for (const int id : {1000, 1, 999}) {
        ASSERT_TRUE(plugins.Add({"Other", id, dir.file("fake_dull.DLL")}));
        request.selectedId = id;
        fs::remove(log);
        EXPECT_EQ(run(), exchange::DownloadOutcome::NotDriven) << id;
        EXPECT_TRUE(calls().empty()) << "nothing is loaded for " << id;
        EXPECT_TRUE(statuses.size() == 2u) << "no status for " << id;
    }
}

TEST_F(PluginHost, AcceptsAnIdWhoseLowSixteenBitsMatch) {
    choose("fake_highid", 2000);
    EXPECT_EQ(run(), exchange::DownloadOutcome::Received);
    EXPECT_EQ(calls().back(), "GoForm_ form null") << "type 0x5550ABC counts as 0xABC";
}

TEST_F(PluginHost, APlugInOfAnotherTypeGetsTheWindowInsteadOfTheForm) {
    choose("fake_other_type", 2001);
    EXPECT_EQ(run(), exchange::DownloadOutcome::NoImage);
    EXPECT_EQ(calls().back(), "GoForm_ null window");
}

TEST_F(PluginHost, FailuresNameTheModule) {
    struct Case {
        const char* fake;
        int entryId;
        std::vector<std::string> calls;
        std::vector<std::string> statuses;
    };
    for (const Case& c : std::vector<Case>{
             {"fake_no_id", 2001, {}, {"Downloading: Fake fake_no_id"}},
             // Another id: the probe's answer (the one call) keeps it out of the program.
             {"fake_3000", 2001 | 0x800, {"GetDownloadId_"}, {"Downloading: Fake fake_3000"}},
             {"fake_no_goform",
              2001,
              {"GetDownloadId_"},
              {"Downloading: Fake fake_no_goform", "Handing over"}},
         }) {
        fs::remove(log);
        statuses.clear();
        choose(c.fake, c.entryId);
        EXPECT_EQ(run(), exchange::DownloadOutcome::Failed) << c.fake;
        EXPECT_EQ(modulePath, dir.file(std::string(c.fake) + ".DLL"));
        EXPECT_EQ(calls(), c.calls) << c.fake;
        EXPECT_EQ(statuses, c.statuses) << c.fake;
        EXPECT_FALSE(stillLoaded(modulePath)) << c.fake << " is not mapped from its own file";
    }
    plugins = {};
    ASSERT_TRUE(plugins.Add({"Gone", 2001, dir.file("missing.DLL")}));
    request.selectedId = 2001;
    EXPECT_EQ(run(), exchange::DownloadOutcome::Failed);
    EXPECT_EQ(modulePath, dir.file("missing.DLL"));
}

// A module changed on disk after the list was read (an update, a rebuild) is asked again right
// before the load: one that crashes is refused, and this process lives on.
TEST_F(PluginHost, AModuleReplacedSinceTheStartIsAskedAgainAndRefused) {
    choose("fake_ok", 2001, "KOMX1.DLL");
    fs::remove(dir.file("KOMX1.DLL"));
    fs::copy_file(fakes + "/fake_abort_on_load.DLL", dir.file("KOMX1.DLL"));
    exchange::ModuleId refusal;
    EXPECT_EQ(exchange::runPluginDownload(plugins, request, buffer, modulePath, &refusal),
              exchange::DownloadOutcome::Refused);
    EXPECT_EQ(modulePath, dir.file("KOMX1.DLL"));
    EXPECT_EQ(refusal.failure, exchange::ModuleId::Failure::Crashed);
    EXPECT_EQ(refusal.detail, SIGABRT);
    EXPECT_FALSE(stillLoaded(dir.file("KOMX1.DLL")));
}

// The C library keeps some modules loaded for good: another module, or a new file in the place of
// the kept one, is still the module that runs, never the kept one under a name it held before.
TEST_F(PluginHost, TheModuleThatRunsIsTheFileThatWasProbedEvenBesideAKeptOne) {
    choose("fake_kept", 2002, "KOMX1.DLL");
    EXPECT_EQ(run(), exchange::DownloadOutcome::NoImage);
    ASSERT_TRUE(stillLoaded(dir.file("KOMX1.DLL")) || sealedCopyMapped())
        << "the module should have stayed loaded";

    choose("fake_ok", 2001, "KOMX2.DLL");
    EXPECT_EQ(run(), exchange::DownloadOutcome::Received) << "another module";

    fs::remove(dir.file("KOMX1.DLL"));
    choose("fake_ok", 2001, "KOMX1.DLL");
    EXPECT_EQ(run(), exchange::DownloadOutcome::Received) << "a new file where the kept one was";
}

// What a module does to the signal dispositions and the mask when it is loaded is undone: a later
// SIGTERM reaches the program's own handler, never the module's code.
TEST_F(PluginHost, TheProgramsSignalHandlersAndMaskOutliveAModule) {
    static constexpr int watched[] = {SIGTERM, SIGHUP, SIGUSR1, SIGCHLD, SIGINT};
    struct sigaction own {};
    own.sa_handler = [](int) {};
    ASSERT_EQ(::sigaction(SIGTERM, &own, nullptr), 0);
    struct sigaction before[std::size(watched)];
    for (std::size_t i = 0; i < std::size(watched); ++i)
        ASSERT_EQ(::sigaction(watched[i], nullptr, &before[i]), 0);
    sigset_t maskBefore;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore), 0);

    choose("fake_handlers", 2001);
    EXPECT_EQ(run(), exchange::DownloadOutcome::NoImage);

    for (std::size_t i = 0; i < std::size(watched); ++i) {
        struct sigaction after {};
        ASSERT_EQ(::sigaction(watched[i], nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << "signal " << watched[i];
        // The C library adds the flag of its own return path (0x04000000) when a handler is set.
        constexpr int libraryFlag = 0x04000000;
        EXPECT_EQ(after.sa_flags & ~libraryFlag, before[i].sa_flags & ~libraryFlag)
            << "signal " << watched[i];
        (void)::sigaction(watched[i], &before[i], nullptr);  // whatever happened, for the tests after
    }
    sigset_t maskAfter;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter), 0);
    for (const int s : watched) EXPECT_EQ(sigismember(&maskAfter, s), sigismember(&maskBefore, s)) << s;
    (void)::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    (void)::sigaction(SIGTERM, &fallback, nullptr);
}

// The signal state is the program's again as soon as the module has loaded: a module that takes
// the signals to end in its constructor does not swallow a log-out's SIGTERM for the whole
// download, and a handler of its own for another signal does not outlive the call either.
TEST_F(PluginHost, TheSignalStateIsTheProgramsAgainAsSoonAsTheModuleHasLoaded) {
    static constexpr int ending[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction own {};
    own.sa_handler = [](int) {};
    struct sigaction before[std::size(ending)];
    for (std::size_t i = 0; i < std::size(ending); ++i) {
        ASSERT_EQ(::sigaction(ending[i], nullptr, &before[i]), 0);
        ASSERT_EQ(::sigaction(ending[i], &own, nullptr), 0);
    }
    sigset_t maskBefore;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore), 0);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (const int s : ending) sigaddset(&unblocked, s);
    ASSERT_EQ(::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr), 0);

    choose("fake_handlers", 2001);
    const std::string path = dir.file("fake_handlers.DLL");
    const struct {
        const char* way;
        std::function<std::unique_ptr<exchange::PluginModule>()> load;
    } loads[] = {
        {"probed and loaded", [&] { return exchange::loadChecked(path).module; }},
        {"loaded", [&] { return exchange::PluginModule::Load(path); }},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.way);
        std::unique_ptr<exchange::PluginModule> module = l.load();
        ASSERT_TRUE(module);
        for (const int s : ending) {
            struct sigaction now {};
            ASSERT_EQ(::sigaction(s, nullptr, &now), 0);
            EXPECT_EQ(now.sa_handler, own.sa_handler) << "signal " << s;
        }
        sigset_t mask;
        ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &mask), 0);
        for (const int s : ending) EXPECT_FALSE(sigismember(&mask, s)) << "signal " << s << " blocked";
        struct sigaction user1 {};
        ASSERT_EQ(::sigaction(SIGUSR1, nullptr, &user1), 0);
        EXPECT_EQ(user1.sa_handler, SIG_DFL) << "the module's other handlers go when its load returns";
    }
    for (std::size_t i = 0; i < std::size(ending); ++i) (void)::sigaction(ending[i], &before[i], nullptr);
    (void)::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
}

// A module file written over in place after it answered (an update that rewrites the file, not
// a new file in its place): the program loads the bytes that answered, never a constructor that
// was not asked. Run in a process of its own, which such a constructor ends.
TEST_F(PluginHost, AModuleRewrittenInPlaceAfterItAnsweredIsNotLoaded) {
    for (const char* rewrite : {"fake_abort_on_load", "fake_crash_id", "fake_3000"}) {
        SCOPED_TRACE(rewrite);
        choose("fake_ok", 2001, std::string("KOMX_") + rewrite + ".DLL");
        const std::string path = dir.file(std::string("KOMX_") + rewrite + ".DLL");
        const std::string bytes = testsupport::readFile(fakes + "/" + rewrite + ".DLL");
        request.waitForProbe = [&](const std::function<void()>& work) {
            work();
            // The same file, its bytes replaced.
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0) return;
            for (std::size_t put = 0; put < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
                if (n <= 0) break;
                put += static_cast<std::size_t>(n);
            }
            ::close(fd);
        };
        const pid_t program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) ::_exit(static_cast<int>(run()));
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        // The module that answered ran: it delivered the image.
        EXPECT_EQ(static_cast<exchange::DownloadOutcome>(WEXITSTATUS(status)),
                  exchange::DownloadOutcome::Received);
    }
}

// The process that asks a module for its id holds nothing of the program's when the module's code
// runs: the answer's pipe and the module's own file, the standard streams on /dev/null. A helper
// the module starts out of reach of the probe's group leaves the logbook's lock free.
TEST_F(PluginHost, TheModuleAskedForItsIdIsHandedNothingOfTheProgramsButItsPipeAndFile) {
    choose("fake_escaping_helper", 2001);
    const std::string path = dir.file("fake_escaping_helper.DLL");
    // Orphans come to this process, so that the escaped helper can be ended and reaped here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string identity = "probe-holds-no-lock-" + std::to_string(::getpid());
    const struct {
        const char* way;
        std::size_t files;  // the module's file besides the pipe
        std::function<std::optional<int>()> ask;
    } ways[] = {
        {"asked by path", 0, [&] { return exchange::readDownloadIdWithin(path, 120000).value; }},
        {"asked right before the load", 1, [&] { return exchange::loadChecked(path, 120000).answer.value; }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        fs::remove(log);
        platform::LogbookLock lock;
        ASSERT_TRUE(lock.acquire(identity));
        const int plain =
            ::open(dir.file("plain.txt").c_str(), O_CREAT | O_RDWR, 0600);  // inherited by exec too
        ASSERT_GE(plain, 0);
        EXPECT_EQ(w.ask(), 2001);
        ::close(plain);
        lock.release();

        std::map<int, std::string> fds;
        pid_t helper = 0;
        for (const std::string& line : calls()) {
            if (line.rfind("fd ", 0) == 0) {
                const std::size_t blank = line.find(' ', 3);
                fds[std::stoi(line.substr(3, blank - 3))] =
                    blank == std::string::npos ? "" : line.substr(blank + 1);
            } else if (line.rfind("helper ", 0) == 0) {
                helper = std::stoi(line.substr(7));
            }
        }
        ASSERT_GT(helper, 0) << testsupport::readFile(log);
        platform::LogbookLock again;
        EXPECT_TRUE(again.acquire(identity)) << "the module's helper holds the logbook's lock";
        again.release();
        ::kill(helper, SIGKILL);
        (void)::waitpid(helper, nullptr, 0);

        std::size_t pipes = 0;
        std::size_t others = 0;
        for (const auto& [fd, what] : fds) {
            if (fd <= 2) {
                EXPECT_EQ(what, "/dev/null") << "fd " << fd;
            } else if (what.rfind("pipe:", 0) == 0) {
                ++pipes;
            } else {
                ++others;
            }
        }
        EXPECT_EQ(fds.size(), 3 + 1 + w.files) << testsupport::readFile(log);
        EXPECT_EQ(pipes, 1u) << testsupport::readFile(log);
        EXPECT_EQ(others, w.files) << testsupport::readFile(log);
    }
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Runs body in a process of its own, as the program would: what the module does cannot harm the
// tests after. The process's exit code, or -signal when a signal ended it.
int inOwnProcess(const std::function<int()>& body) {
    const pid_t program = ::fork();
    if (program == 0) ::_exit(body());
    int status = 0;
    if (program < 0 || ::waitpid(program, &status, 0) != program) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// The log's line that begins with prefix, waited for up to 10 s (a module's thread writes it).
bool logSays(const std::string& log, const std::string& line) {
    for (int i = 0; i < 1000; ++i) {
        for (const std::string& l : lines(testsupport::readFile(log)))
            if (l == line) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A module loaded from the program's sealed copy still finds what lies beside its own file: a
// library linked with the run path $ORIGIN, a configuration found through dladdr().
TEST_F(PluginHost, AModuleFindsWhatLiesBesideItsOwnFile) {
    struct Case {
        const char* fake;
        const char* beside;      // copied beside it from the fakes' folder
        const char* besideName;  // under this name
    };
    for (const Case& c : {Case{"fake_beside", "libfakebeside.so", "libfakebeside.so"},
                          Case{"fake_config", "fake_ok.DLL", "FAKECFG.TXT"}}) {
        SCOPED_TRACE(c.fake);
        testsupport::TempDir folder;
        fs::copy_file(fakes + "/" + c.fake + ".DLL", folder.file("KOMX1.DLL"));
        fs::copy_file(fakes + "/" + c.beside, folder.file(c.besideName));
        plugins = {};
        ASSERT_TRUE(plugins.Add({"Beside", 2001, folder.file("KOMX1.DLL")}));
        request.selectedId = 2001;
        exchange::ModuleId refusal;
        EXPECT_EQ(exchange::runPluginDownload(plugins, request, buffer, modulePath, &refusal),
                  exchange::DownloadOutcome::Received)
            << refusal.loaderError;
        EXPECT_TRUE(sealedCopyMapped()) << "the probed bytes ran";
    }
    // Without its library it does not load, and says why in the loader's words.
    testsupport::TempDir alone;
    fs::copy_file(fakes + "/fake_beside_missing.DLL", alone.file("KOMX1.DLL"));
    plugins = {};
    ASSERT_TRUE(plugins.Add({"Alone", 2001, alone.file("KOMX1.DLL")}));
    exchange::ModuleId refusal;
    EXPECT_EQ(exchange::runPluginDownload(plugins, request, buffer, modulePath, &refusal),
              exchange::DownloadOutcome::Failed);
    EXPECT_EQ(refusal.failure, exchange::ModuleId::Failure::NotLoaded);
    EXPECT_NE(refusal.loaderError.find("libfakemissing.so"), std::string::npos) << refusal.loaderError;
}

// An alarm, interval timers and a handler the module leaves behind in GoForm_ are put back when
// the call returns; a thread of its own that still runs finds its code mapped.
TEST_F(PluginHost, WhatAModuleLeavesArmedIsPutBackAndWhatItLeavesRunningStaysMapped) {
    choose("fake_armed", 2001);
    const std::string go = dir.file("go");
    ::setenv("FAKE_THREAD_GO", go.c_str(), 1);
    const int ended = inOwnProcess([&] {
        if (run() != exchange::DownloadOutcome::Received) return 1;
        for (const int which : {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF}) {
            itimerval left{};
            if (::getitimer(which, &left) != 0 || left.it_value.tv_sec || left.it_value.tv_usec ||
                left.it_interval.tv_sec || left.it_interval.tv_usec)
                return 10 + which;
        }
        struct sigaction user1 {};
        if (::sigaction(SIGUSR1, nullptr, &user1) != 0 || user1.sa_handler != SIG_DFL) return 20;
        testsupport::writeFile(go, "");
        return logSays(log, "thread done") ? 0 : 30;
    });
    ::unsetenv("FAKE_THREAD_GO");
    EXPECT_EQ(ended, 0) << testsupport::readFile(log);
}

// A module that puts its own SIGTERM handler in place while its dialog runs swallows no request
// to end: the program's handler is back within moments, notes the request, and calls the module's.
TEST_F(PluginHost, ASignalToEndDuringAModuleCallIsTheProgramsToAnswer) {
    choose("fake_takes_term", 2001);
    const int ended = inOwnProcess([&] {
        if (platform::installEndSignals() < 0) return 1;
        if (run() != exchange::DownloadOutcome::NoImage) return 2;
        if (platform::takeEndSignal() != SIGTERM) return 3;
        ::kill(::getpid(), SIGTERM);  // the program's handler, after the call
        return platform::takeEndSignal() == SIGTERM ? 0 : 4;
    });
    EXPECT_EQ(ended, 0) << testsupport::readFile(log);
    EXPECT_EQ(calls().back(), "own handler called") << "the module winds down too";
}

// A helper the module forks in GoForm_ and leaves running takes no lock of the program along: once
// the program has ended, the logbook is free.
TEST_F(PluginHost, AHelperTheModuleForksHoldsNoLogbookLockAfterTheProgramEnds) {
    choose("fake_forks_helper", 2001);
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the helper comes here to be ended
    const std::string identity = "helper-holds-no-lock-" + std::to_string(::getpid());
    const int ended = inOwnProcess([&] {
        platform::LogbookLock lock;
        if (!lock.acquire(identity, dir.file("my.LGB"))) return 1;
        return run() == exchange::DownloadOutcome::NoImage ? 0 : 2;
    });
    EXPECT_EQ(ended, 0);
    pid_t helper = 0;
    for (const std::string& line : calls())
        if (line.rfind("helper ", 0) == 0) helper = std::stoi(line.substr(7));
    ASSERT_GT(helper, 0) << testsupport::readFile(log);
    platform::LogbookLock again;
    EXPECT_TRUE(again.acquire(identity, dir.file("my.LGB"))) << "the module's helper holds the lock";
    ::kill(helper, SIGKILL);
    (void)::waitpid(helper, nullptr, 0);
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A file-size limit below the module's size leaves no sealed copy: the module is loaded from its
// own file, and no SIGXFSZ ends the program.
TEST_F(PluginHost, AFileSizeLimitBelowTheModulesSizeMeansNoSealedCopy) {
    choose("fake_ok", 2001);
    const auto size = static_cast<rlim_t>(fs::file_size(dir.file("fake_ok.DLL")));
    for (const rlim_t limit : {size / 2, size - 1, size}) {
        SCOPED_TRACE(limit);
        const int ended = inOwnProcess([&] {
            const rlimit small{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 100;
            return static_cast<int>(run());
        });
        EXPECT_EQ(ended, static_cast<int>(exchange::DownloadOutcome::Received));
    }
}

// Each refusal keeps its reason: a module larger than a module may be (at the start as at the
// download), a file changed between its probe and its load.
TEST_F(PluginHost, RefusalsKeepTheirReason) {
    // Too large, without a byte of it read.
    choose("fake_ok", 2001, "HUGE.DLL");
    fs::resize_file(dir.file("HUGE.DLL"), exchange::maxModuleSize + 1);
    exchange::ModuleId refusal;
    EXPECT_EQ(exchange::runPluginDownload(plugins, request, buffer, modulePath, &refusal),
              exchange::DownloadOutcome::Refused);
    EXPECT_EQ(refusal.failure, exchange::ModuleId::Failure::TooLarge);
    EXPECT_EQ(refusal.detail, 256);
    const exchange::ModuleId atStart = exchange::readDownloadIdWithin(dir.file("HUGE.DLL"), 120000);
    EXPECT_EQ(atStart.failure, exchange::ModuleId::Failure::TooLarge) << "the start applies the same rule";
    EXPECT_FALSE(atStart.value);

    // Changed after its probe, where no sealed copy could be made: to be tried again.
    choose("fake_ok", 2001, "CHANGED.DLL");
    const std::string path = dir.file("CHANGED.DLL");
    request.waitForProbe = [&](const std::function<void()>& work) {
        work();
        (void)::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // as a write into it would
    };
    const auto size = static_cast<rlim_t>(fs::file_size(path));
    const int ended = inOwnProcess([&] {
        const rlimit small{size / 2, size / 2};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 100;
        exchange::ModuleId why;
        const exchange::DownloadOutcome outcome =
            exchange::runPluginDownload(plugins, request, buffer, modulePath, &why);
        return static_cast<int>(outcome) * 10 + static_cast<int>(why.failure);
    });
    EXPECT_EQ(ended, static_cast<int>(exchange::DownloadOutcome::Failed) * 10 +
                         static_cast<int>(exchange::ModuleId::Failure::Changed));
}

TEST_F(PluginHost, AModulePathWithoutExtensionIsTriedWithDll) {
    choose("fake_ok", 2001, "BARE.DLL");
    plugins = {};
    ASSERT_TRUE(plugins.Add({"Bare", 2001, dir.file("BARE")}));
    EXPECT_EQ(run(), exchange::DownloadOutcome::Received);
}

TEST_F(PluginHost, AnImageWithAWrongSumIsRefusedAfterTheFlag) {
    std::string image = testsupport::readFile(realImage);
    image[100] = static_cast<char>(image[100] ^ 0x40);
    testsupport::writeFile(dir.file("bad.ARW"), image);
    ::setenv("FAKE_PLUGIN_IMAGE", dir.file("bad.ARW").c_str(), 1);
    choose("fake_ok", 2001);
    EXPECT_EQ(run(), exchange::DownloadOutcome::ChecksumFailed);
}

// The group to join is named only where joining it gives the port and nothing more.
TEST(DownloadTexts, NamesAGroupOnlyWhenItMayUseTheDeviceAndIsAPortOrUsersGroup) {
    const auto text = [](const char* key) {
        const std::string k = key;
        if (k == "ALADINRX_STR015") return k + " %s join %s (%s)";
        if (k == "ALADINRX_STR600") return k + " %s %s:%s %s";
        return k + " %s";
    };
    const auto access = [](const char* owner, const char* group, unsigned gid, unsigned mode) {
        platform::DeviceAccess a;
        a.known = true;
        a.owner = owner;
        a.group = group;
        a.ownerId = 0;
        a.groupId = gid;
        a.mode = mode;
        return a;
    };
    const std::string dev = "/dev/ttyUSB0";
    struct Case {
        platform::DeviceAccess access;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {access("root", "dialout", 20, 0660), "ALADINRX_STR015 /dev/ttyUSB0 join dialout (dialout)"},
             {access("root", "uucp", 14, 0670), "ALADINRX_STR015 /dev/ttyUSB0 join uucp (uucp)"},
             {access("root", "root", 0, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:root 0660"},
             {access("alice", "tty", 5, 0620), "ALADINRX_STR600 /dev/ttyUSB0 alice:tty 0620"},
             {access("root", "tty", 5, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:tty 0660"},
             {access("root", "disk", 6, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:disk 0660"},
             {access("root", "dialout", 20, 0640), "ALADINRX_STR600 /dev/ttyUSB0 root:dialout 0640"},
             {access("root", "dialout", 20, 0620), "ALADINRX_STR600 /dev/ttyUSB0 root:dialout 0620"},
             {access("root", "dialout", 20, 0600), "ALADINRX_STR600 /dev/ttyUSB0 root:dialout 0600"},
             {access("root", "", 4242, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:4242 0660"},
             {access("", "wheel", 10, 0660), "ALADINRX_STR600 /dev/ttyUSB0 0:wheel 0660"},
             // System groups outside any fixed list: their members may do far more than use a port.
             {access("root", "ssl-cert", 108, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:ssl-cert 0660"},
             {access("root", "backup", 34, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:backup 0660"},
             {access("root", "operator", 37, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:operator 0660"},
             {access("root", "lp", 7, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:lp 0660"},
             {access("root", "mail", 8, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:mail 0660"},
             {access("root", "www-data", 33, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:www-data 0660"},
             {access("root", "nogroup", 65534, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:nogroup 0660"},
             // An ordinary users' group made for the divers of a club.
             {access("root", "divers", 1001, 0660), "ALADINRX_STR015 /dev/ttyUSB0 join divers (divers)"},
             {access("root", "divers", 60000, 0660), "ALADINRX_STR015 /dev/ttyUSB0 join divers (divers)"},
             {access("root", "divers", 60001, 0660), "ALADINRX_STR600 /dev/ttyUSB0 root:divers 0660"},
             {platform::DeviceAccess{}, "ALADINRX_STR601 /dev/ttyUSB0"},
         }) {
        EXPECT_EQ(exchange::permissionText(text, dev, c.access), c.expected) << c.expected;
    }
    // Where the system's first users' group lies elsewhere, its account settings say so.
    platform::DeviceAccess club = access("root", "divers", 600, 0660);
    EXPECT_EQ(exchange::permissionText(text, dev, club), "ALADINRX_STR600 /dev/ttyUSB0 root:divers 0660");
    club.userGroups = platform::parseUserGroupIds("# users\nUID_MIN 500\nGID_MIN\t\t500\nGID_MAX 0x7530\n");
    EXPECT_EQ(exchange::permissionText(text, dev, club), "ALADINRX_STR015 /dev/ttyUSB0 join divers (divers)");
}

TEST(DownloadTexts, TheUsersGroupsAreReadAsTheSystemsToolsReadThem) {
    struct Case {
        const char* text;
        unsigned first;
        unsigned last;
    };
    for (const Case& c : std::vector<Case>{
             {"", 1000, 60000},
             {"GID_MIN 2000\nGID_MAX 3000\n", 2000, 3000},
             {"UID_MIN 500\n", 500, 60000},
             {"UID_MIN 500\nGID_MIN 700\n", 700, 60000},
             {"#GID_MIN 5\n  GID_MIN   010\n", 8, 60000},  // octal, as strtoul(..., 0) reads it
             {"GID_MIN -5\nGID_MAX lots\n", 1000, 60000},
             {"GID_MIN 99999999999\n", 1000, 60000},
         }) {
        const platform::UserGroupIds ids = platform::parseUserGroupIds(c.text);
        EXPECT_EQ(ids.first, c.first) << c.text;
        EXPECT_EQ(ids.last, c.last) << c.text;
    }
}

TEST(DownloadTexts, TakesEachSlotsKeyWithThePortAndItsDevice) {
    const auto text = [](const char* key) {
        const std::string k = key;
        if (k == "ALADINRX_STR003") return k + " COM%d";
        if (k == "ALADINRX_STR001" || k == "ALADINRX_STR013") return k + " COM%d (%s)";
        if (k == "ALADINRX_STR015") return k + " %s %s %s";
        if (k == "ALADINRX_STR600") return k + " %s %s %s %s";
        if (k == "ALADINRX_STR601") return k + " %s";
        return k;
    };
    testsupport::TempDir dir;
    const testsupport::ScopedEnv device("PELAGORDIN_COM4", dir.file("ttyUSB3").c_str());
    const exchange::DownloadTexts t = exchange::downloadTexts(text, 4, "/logs/my.LGB");
    EXPECT_EQ(t[0], "ALADINRX_TEXT001");
    EXPECT_EQ(t[3], "ALADINRX_STR003 COM4");
    EXPECT_EQ(t[13], "CB_CANCEL001");
    EXPECT_EQ(t[16], "ALADINRX_STR005");
    EXPECT_EQ(t[22], "ALADINRX_STR001 COM4 (" + dir.file("ttyUSB3") + ")");
    EXPECT_EQ(t[23], "ALADINRX_STR005");
    EXPECT_EQ(t[24], "MSG_HEAD001");
    EXPECT_EQ(t[27], "/logs/my.LGB");
    EXPECT_EQ(t[28], "ALADINRX_STR013 COM4 (" + dir.file("ttyUSB3") + ")");
    EXPECT_EQ(t[29], "ALADINRX_STR014");
    EXPECT_EQ(t[30], "ALADINRX_STR601 " + dir.file("ttyUSB3"))
        << "a device that cannot be looked at: no group is guessed";
    testsupport::writeFile(dir.file("ttyUSB3"), "");
    ASSERT_EQ(::chmod(dir.file("ttyUSB3").c_str(), 0640), 0);
    const platform::DeviceAccess access = platform::deviceAccess(dir.file("ttyUSB3"));
    ASSERT_TRUE(access.known);
    EXPECT_EQ(access.mode, 0640u);
    EXPECT_EQ(exchange::downloadTexts(text, 4, "")[30],
              "ALADINRX_STR600 " + dir.file("ttyUSB3") + " " + access.owner + " " + access.group + " 0640")
        << "the device as it stands: its group may not write it";
    // A text whose conversions do not fit is handed over as it stands, never to printf.
    const exchange::DownloadTexts bad =
        exchange::downloadTexts([](const char*) { return std::string("COM%s%n"); }, 4, "");
    EXPECT_EQ(bad[3], "COM%s%n");
}

}  // namespace
