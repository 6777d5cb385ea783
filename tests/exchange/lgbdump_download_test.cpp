// lgbdump --download: the download command from the command line, offscreen, against a
// pseudo-terminal playing the Aladin.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "testsupport/aladinplayer.h"
#include "testsupport/lgbdumprun.h"
#include "testsupport/scopedenv.h"
#include "testsupport/tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string realImage = PELAGORDIN_FIXTURES "/aladin/aladin-pro-2016.ARW";

using testsupport::ToolRun;

// Qt's notices on standard error are no part of what the tool says.
ToolRun lgbdump(const std::string& args) {
    return testsupport::lgbdump(args, testsupport::ToolErrors::Dropped);
}

class LgbdumpDownload : public testing::Test {
protected:
    void SetUp() override {
        home.installLanguageFiles(PELAGORDIN_LNG_DIR);
        fs::copy_file(KOMX1_PATH, home.file("KOMX1.DLL"));
        ASSERT_FALSE(player.device().empty());
    }
    // The Aladin sends its image again and again until the tool has ended: whatever came before
    // the port was opened is dropped there.
    ToolRun runWhileSending(const std::string& args) {
        std::atomic<bool> running{true};
        const std::vector<std::uint8_t> wire =
            testsupport::AladinPlayer::wire(testsupport::readFile(realImage));
        std::thread aladin([&] {
            while (running) {
                (void)player.Offer(wire);
                std::this_thread::sleep_for(400ms);
            }
        });
        ToolRun run = lgbdump(args);
        running = false;
        aladin.join();
        return run;
    }

    testsupport::ProgramHome home;
    testsupport::AladinPlayer player;
};

TEST_F(LgbdumpDownload, TheRealImageIsDownloadedConvertedAndKept) {
    const std::string out = home.file("out.LGB");
    const std::string arw = home.file("kept.ARW");
    const ToolRun run = runWhileSending("--download " + player.device() + " --arw " + arw + " " + out);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "result=converted\nread=37\naccepted=37\nrejected=0\nskipped=0\n");
    EXPECT_TRUE(fs::exists(out));
    const std::string saved = testsupport::readFile(arw);
    ASSERT_EQ(saved.size(), 2054u);
    EXPECT_EQ(saved.substr(0, 2050), testsupport::readFile(realImage).substr(0, 2050));

    const ToolRun again = runWhileSending("--download " + player.device() + " --into " + out + " " + out);
    ASSERT_EQ(again.status, 0) << again.out;
    // The same dives again: none is taken (each new download stamps the image anew, so the newest
    // dive may come out a second later than before and is then refused as overlapping).
    EXPECT_NE(again.out.find("\naccepted=0\n"), std::string::npos) << again.out;
}

TEST_F(LgbdumpDownload, NothingSentIsCancelledAndABadPortIsRefused) {
    const std::string out = home.file("out.LGB");
    ToolRun run = lgbdump("--download " + player.device() + " --cancel-after 1 " + out);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "refused=cancelled\n");
    run = lgbdump("--download " + home.file("no-device") + " --cancel-after 1 " + out);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "refused=ALADINRX_STR001\n");
    EXPECT_FALSE(fs::exists(out));
    run = lgbdump("--download " + player.device() + " --answer 7 " + out);
    EXPECT_EQ(run.status, 64) << "usage";
}

// The module asked for its id before the download's load, in the tool as in the program, finds
// nothing of the tool's open but the answer's pipe, its own file and the standard streams on
// /dev/null: no descriptor of Qt's event loop (an eventfd), no lock, no file.
TEST_F(LgbdumpDownload, TheModuleAskedForItsIdIsHandedNothingOfTheTools) {
    fs::remove(home.file("KOMX1.DLL"));
    fs::copy_file(FAKE_PLUGIN_DIR "/fake_escaping_helper.DLL", home.file("KOMX1.DLL"));
    const std::string log = home.file("calls.log");
    const testsupport::ScopedEnv logged("FAKE_PLUGIN_LOG", log.c_str());
    const ToolRun run =
        lgbdump("--download " + player.device() + " --cancel-after 1 " + home.file("out.LGB"));
    EXPECT_EQ(run.out, "refused=MAINFORM_TEXT057\n") << "another id than the Aladin's";
    std::map<int, std::string> fds;
    std::istringstream lines(testsupport::readFile(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("fd ", 0) == 0) {
            const std::size_t blank = line.find(' ', 3);
            fds[std::stoi(line.substr(3, blank - 3))] =
                blank == std::string::npos ? "" : line.substr(blank + 1);
        } else if (line.rfind("helper ", 0) == 0) {
            ::kill(std::stoi(line.substr(7)), SIGKILL);
        }
    }
    ASSERT_EQ(fds.size(), 5u) << testsupport::readFile(log);
    for (const auto& [fd, what] : fds) {
        if (fd <= 2) {
            EXPECT_EQ(what, "/dev/null") << fd;
        } else {
            EXPECT_TRUE(what.rfind("pipe:", 0) == 0 || what.find("pelagordin-module") != std::string::npos)
                << fd << " " << what;
        }
    }
}

}  // namespace
