/*
 * Tests how a desktop name maps to a desktop kind, and how the wallpaper setter drives each
 * desktop's command-line tool through an injected ToolRunner. Recorder stands in for that runner.
 * It logs every argument vector, returns a canned listing as the tool's output, and reports
 * success unless fail is set. The last checks run the real runTool against a program that cannot
 * be started and against echo.
 */
#include "platform/wallpaper.h"

#include <gtest/gtest.h>

namespace {

using platform::Desktop;

struct Recorder {
    std::vector<std::vector<std::string>> calls;
    std::string listing;
    bool fail = false;
    // The lambda captures this, so the Recorder must outlive every call made through the runner.
    // The canned listing is copied only when the caller passes a non-null out pointer.
    platform::ToolRunner runner() {
        return [this](const std::vector<std::string>& a, std::string* out) {
            calls.push_back(a);
            if (out) *out = listing;
            return !fail;
        };
    }
};

TEST(Wallpaper, TheDesktopComesFromItsName) {
    // The name is matched inside a longer colon-separated value, so the GNOME part of ubuntu:GNOME
    // decides. Cinnamon is treated like GNOME.
    EXPECT_EQ(platform::desktopOf("ubuntu:GNOME"), Desktop::Gnome);
    EXPECT_EQ(platform::desktopOf("KDE"), Desktop::Kde);
    EXPECT_EQ(platform::desktopOf("XFCE"), Desktop::Xfce);
    EXPECT_EQ(platform::desktopOf("X-Cinnamon"), Desktop::Gnome);
    // An empty name and a desktop with no handling both give Unknown.
    EXPECT_EQ(platform::desktopOf(""), Desktop::Unknown);
    EXPECT_EQ(platform::desktopOf("LXQt"), Desktop::Unknown);
}

TEST(Wallpaper, EachDesktopGetsItsOwnToolWithThePathAsOneArgument) {
    // The spaces, semicolon and tilde check that the path reaches the tool as it is, never split
    // or parsed. The upper-case extension is kept.
    const std::string path = "/home/d/Pelagordin tapeta; rm -rf ~.BMP";
    Recorder gnome;
    EXPECT_TRUE(platform::setDesktopWallpaper(path, Desktop::Gnome, gnome.runner()));
    // The GNOME road makes two calls; only the first, the picture URI, is checked. The path
    // becomes a percent-encoded file URI: space is %20, the semicolon is %3B, and the tilde stays
    // as it is.
    ASSERT_EQ(gnome.calls.size(), 2u);
    EXPECT_EQ(gnome.calls[0],
              (std::vector<std::string>{"gsettings", "set", "org.gnome.desktop.background", "picture-uri",
                                        "file:///home/d/Pelagordin%20tapeta%3B%20rm%20-rf%20~.BMP"}));
    Recorder kde;
    EXPECT_TRUE(platform::setDesktopWallpaper(path, Desktop::Kde, kde.runner()));
    // KDE takes the raw path, not a URI, in a single call.
    EXPECT_EQ(kde.calls, (std::vector<std::vector<std::string>>{{"plasma-apply-wallpaperimage", path}}));

    Recorder xfce;
    // The listing contains two last-image properties among other keys. Of the three calls, the
    // last sets the HDMI monitor's image property to the raw path.
    xfce.listing =
        "/backdrop/screen0/monitor0/workspace0/last-image\n/backdrop/screen0/monitor0/workspace0/"
        "color-style\n"
        "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n";
    EXPECT_TRUE(platform::setDesktopWallpaper(path, Desktop::Xfce, xfce.runner()));
    ASSERT_EQ(xfce.calls.size(), 3u);
    EXPECT_EQ(xfce.calls[2], (std::vector<std::string>{
                                 "xfconf-query", "-c", "xfce4-desktop", "-p",
                                 "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "-s", path}));
}

TEST(Wallpaper, AnUnknownDesktopOrAFailingToolIsAFailure) {
    Recorder none;
    // Unknown fails before any tool is run.
    EXPECT_FALSE(platform::setDesktopWallpaper("/p.BMP", Desktop::Unknown, none.runner()));
    EXPECT_TRUE(none.calls.empty());
    Recorder failing;
    failing.fail = true;
    // A single failing tool call makes the whole setter fail.
    EXPECT_FALSE(platform::setDesktopWallpaper("/p.BMP", Desktop::Gnome, failing.runner()));
    Recorder empty;
    // An empty listing yields no image property, so the XFCE road fails even though every tool
    // call succeeds.
    EXPECT_FALSE(platform::setDesktopWallpaper("/p.BMP", Desktop::Xfce, empty.runner()))
        << "no image property";
    // runTool fails for a program that cannot be started. When given an out pointer, it captures
    // standard output, including the trailing newline.
    EXPECT_FALSE(platform::runTool({"/nonexistent/tool"}, nullptr));
    std::string out;
    EXPECT_TRUE(platform::runTool({"echo", "a b"}, &out));
    EXPECT_EQ(out, "a b\n");
}

}  // namespace
