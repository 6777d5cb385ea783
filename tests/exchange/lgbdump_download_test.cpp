// lgbdump --download: the download command from the command line, offscreen, against a
// pseudo-terminal playing the Aladin.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "testsupport/aladinplayer.h"
#include "testsupport/lgbdumprun.h"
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

}  // namespace
