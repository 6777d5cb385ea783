// main() of the GUI tests: an offscreen QApplication on a 1280 x 1024 screen, then every test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    // The process id in the name keeps test programs that run at once from writing or removing
    // each other's screen file.
    const std::string config = "/tmp/pelagordin-offscreen-" + std::to_string(getpid()) + ".json";
    std::ofstream(config) << R"({"screens": [{"name": "OffscreenScreen", "x": 0, "y": 0, "width": 1280,)"
                          << R"( "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const std::string platform = "offscreen:configfile=" + config;
    // Set before the QApplication below is built, which is when Qt picks its platform.
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    // The UTC zone makes local-time conversions come out the same on every machine.
    setenv("TZ", "UTC", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::remove(config.c_str());
    return result;
}
