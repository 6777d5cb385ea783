// The plug-in list workflow without a window: a list built from the plug-in files beside the
// program and written, read back next time; a registered plug-in, the first one chosen; a list
// file that cannot be written reported, not swallowed.
#include "app/logic/pluginlistworkflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/logic/pluginmodule.h"
#include "testsupport/tempdir.h"

namespace {

std::string namer(int id) {
    return "Plug-in " + std::to_string(id);
}

TEST(PluginListWorkflow, BuiltFromTheProgramFolderOnceThenRead) {
    testsupport::TempDir dir;
    const std::string programDir = dir.path().string() + "/";
    std::filesystem::copy_file(FAKE_OK_PLUGIN, programDir + "KOMX1.DLL");
    const std::string listPath = programDir + "DECOCMP.INI";

    common::DownloadSettings download;
    const pluginflow::Loaded built =
        pluginflow::loadList(listPath, programDir, download, namer, exchange::readDownloadIds);
    EXPECT_TRUE(built.built);
    EXPECT_FALSE(built.saveFailed);
    ASSERT_EQ(download.plugins.size(), 1u);
    EXPECT_EQ(download.selectedPluginId, 2001);
    EXPECT_TRUE(std::filesystem::exists(listPath));

    common::DownloadSettings again;
    const pluginflow::Loaded read =
        pluginflow::loadList(listPath, programDir, again, namer, exchange::readDownloadIds);
    EXPECT_FALSE(read.built);
    ASSERT_EQ(again.plugins.size(), 1u);
    EXPECT_EQ(again.plugins.entries().front().displayName, "Plug-in 2001");
    EXPECT_EQ(again.selectedPluginId, -1) << "a list read from its file chooses nothing";

    common::DownloadSettings unwritable;
    const pluginflow::Loaded failed = pluginflow::loadList(programDir + "missing/DECOCMP.INI", programDir,
                                                           unwritable, namer, exchange::readDownloadIds);
    EXPECT_TRUE(failed.built);
    EXPECT_TRUE(failed.saveFailed);
    EXPECT_EQ(unwritable.plugins.size(), 1u) << "the list is kept for this run";
}

// A list file that is a link loop is not taken for a missing list: nothing is built or written in
// its place, and the reason it could not be read is kept for the user.
TEST(PluginListWorkflow, AListThatIsALinkLoopIsUnreadWithItsReason) {
    testsupport::TempDir dir;
    const std::string programDir = dir.path().string() + "/";
    std::filesystem::copy_file(FAKE_OK_PLUGIN, programDir + "KOMX1.DLL");
    const std::string listPath = programDir + "DECOCMP.INI";
    std::filesystem::create_symlink("DECOCMP.INI", listPath);

    common::DownloadSettings download;
    const pluginflow::Loaded loaded =
        pluginflow::loadList(listPath, programDir, download, namer, exchange::readDownloadIds);
    EXPECT_FALSE(loaded.built);
    EXPECT_FALSE(loaded.saveFailed);
    EXPECT_FALSE(loaded.unread);
    EXPECT_EQ(loaded.unread.error, ELOOP);
    EXPECT_TRUE(download.plugins.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(listPath)) << "the link is left as it is";
}

// A listed module that fails when asked stays in the file and is kept, apart, for the user to
// remove; a registration writes it back.
TEST(PluginListWorkflow, RefusedEntriesOfTheFileAreKeptForTheUserToRemove) {
    testsupport::TempDir dir;
    const std::string listPath = dir.file("DECOCMP.INI");
    testsupport::writeFile(listPath,
                           "[DECOCOMPUTER]\n1=2001;Broken;/p/broken.DLL\n[DECOCOMPUTERCOUNT]\nCOUNT=1\n");
    const auto crashed = [](const std::vector<std::string>& paths) {
        std::vector<exchange::ModuleId> ids(paths.size());
        for (exchange::ModuleId& id : ids) id.failure = exchange::ModuleId::Failure::Crashed;
        return ids;
    };
    common::DownloadSettings download;
    download.refusedPlugins = {{"From before", 1, "/p/old.DLL"}};
    common::LogbookState state;
    const pluginflow::Loaded loaded =
        pluginflow::loadList(listPath, dir.path().string() + "/", download, namer, crashed);
    EXPECT_TRUE(download.plugins.empty());
    ASSERT_EQ(download.refusedPlugins.size(), 1u);
    EXPECT_EQ(download.refusedPlugins[0].displayName, "Broken");
    EXPECT_EQ(loaded.refused.size(), 1u);

    (void)pluginflow::registerPlugin({"New", 3001, "/p/new.DLL"}, listPath, download, state);
    EXPECT_EQ(testsupport::readFile(listPath),
              "[DECOCOMPUTER]\n1=3001;New;/p/new.DLL\n2=2001;Broken;/p/broken.DLL\n"
              "[DECOCOMPUTERCOUNT]\nCOUNT=2\n");
}

// An entry whose module is not there at this start (on a stick not plugged in) is kept, as is a
// path the file gives inside the program folder: a later registration writes both back as they were.
TEST(PluginListWorkflow, AbsentEntriesAndRelativePathsAreWrittenBackAsTheyWere) {
    testsupport::TempDir dir;
    const std::string programDir = dir.path().string() + "/";
    std::filesystem::copy_file(FAKE_OK_PLUGIN, programDir + "KOMX1.DLL");
    const std::string listPath = programDir + "DECOCMP.INI";
    testsupport::writeFile(
        listPath,
        "[DECOCOMPUTER]\n1=2001;Here;KOMX1.DLL\n2=3001;On the stick;/media/stick/KOMX.DLL\n"
        "3=3002;Beside;gone/KOMX2.DLL\n[DECOCOMPUTERCOUNT]\nCOUNT=3\n");
    common::DownloadSettings download;
    common::LogbookState state;
    (void)pluginflow::loadList(listPath, programDir, download, namer, exchange::readDownloadIds);
    ASSERT_EQ(download.plugins.size(), 1u);
    EXPECT_EQ(download.plugins.entries()[0].modulePath, programDir + "KOMX1.DLL")
        << "used from the program folder";
    ASSERT_EQ(download.absentPlugins.size(), 2u);
    EXPECT_EQ(download.absentPlugins[0].displayName, "On the stick");

    (void)pluginflow::registerPlugin({"New", 4001, "/p/new.DLL"}, listPath, download, state);
    EXPECT_EQ(testsupport::readFile(listPath),
              "[DECOCOMPUTER]\n1=2001;Here;KOMX1.DLL\n2=4001;New;/p/new.DLL\n"
              "3=3001;On the stick;/media/stick/KOMX.DLL\n4=3002;Beside;gone/KOMX2.DLL\n"
              "[DECOCOMPUTERCOUNT]\nCOUNT=4\n");
}

// The note of refused modules names each module once, and no more than fit on a screen.
TEST(PluginListWorkflow, TheRefusedNoteNamesEachModuleOnceAndCountsTheRest) {
    const auto text = [](const char* key) {
        return std::string(key) + (std::string(key) == "SAFETY_STR580" ? " %ld" : " %s %d");
    };
    std::vector<exchange::RefusedModule> refused;
    exchange::ModuleId hung;
    hung.failure = exchange::ModuleId::Failure::Hung;
    for (int i = 0; i < 3; ++i) refused.push_back({"/p/same.DLL", hung, std::nullopt});
    std::string lines = pluginflow::refusedLines(text, refused);
    EXPECT_EQ(lines, "\nSAFETY_STR005 /p/same.DLL 2");
    for (int i = 1; i <= 100; ++i)
        refused.push_back({"/p/" + std::to_string(i) + ".DLL", hung, std::nullopt});
    lines = pluginflow::refusedLines(text, refused);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'),
              static_cast<long>(pluginflow::refusedLinesShown) + 1)
        << lines;
    EXPECT_NE(lines.find("\nSAFETY_STR580 " + std::to_string(101 - pluginflow::refusedLinesShown)),
              std::string::npos)
        << lines;
}

TEST(PluginListWorkflow, TheFirstRegisteredPlugInIsChosenAndAnIdOnlyOnce) {
    testsupport::TempDir dir;
    const std::string listPath = dir.file("DECOCMP.INI");
    common::DownloadSettings download;
    common::LogbookState state;

    pluginflow::Registered first =
        pluginflow::registerPlugin({"One", 2001, "/p/one.DLL"}, listPath, download, state);
    EXPECT_TRUE(first.added);
    EXPECT_TRUE(first.chosen);
    EXPECT_FALSE(first.saveFailed);
    EXPECT_EQ(download.selectedPluginId, 2001);
    EXPECT_TRUE(state.logbookModified());
    EXPECT_NE(testsupport::readFile(listPath).find("one.DLL"), std::string::npos);

    state.setLogbookModified(false);
    const pluginflow::Registered twice =
        pluginflow::registerPlugin({"Again", 2001, "/p/two.DLL"}, listPath, download, state);
    EXPECT_FALSE(twice.added);
    const pluginflow::Registered second = pluginflow::registerPlugin(
        {"Two", 3001, "/p/two.DLL"}, dir.file("missing/DECOCMP.INI"), download, state);
    EXPECT_TRUE(second.added);
    EXPECT_FALSE(second.chosen);
    EXPECT_TRUE(second.saveFailed);
    EXPECT_EQ(download.plugins.size(), 2u);
    EXPECT_EQ(download.selectedPluginId, 2001);
    EXPECT_FALSE(state.logbookModified());
}

// Each refused module gets a line of its own saying why; a module that never answered is counted
// in whole seconds.
TEST(PluginListWorkflow, RefusedModulesAreNamedWithWhatWentWrong) {
    const auto text = [](const char* key) -> std::string {
        const std::string k = key;
        return k == "SAFETY_STR003"   ? "%s crashed %d"
               : k == "SAFETY_STR004" ? "%s ended %d"
                                      : "%s silent %d s";
    };
    using Failure = exchange::ModuleId::Failure;
    auto refused = [](const char* path, Failure failure, int detail) {
        exchange::ModuleId answer;
        answer.failure = failure;
        answer.detail = detail;
        return exchange::RefusedModule{path, answer, std::nullopt};
    };
    EXPECT_EQ(pluginflow::refusedLines(text, {}), "");
    EXPECT_EQ(pluginflow::refusedLines(text, {refused("/p/KOMX1.DLL", Failure::Crashed, 11),
                                              refused("/p/KOMX2.DLL", Failure::Ended, 3),
                                              refused("/p/KOMX3.DLL", Failure::Hung, 0)}),
              "\n/p/KOMX1.DLL crashed 11\n/p/KOMX2.DLL ended 3\n/p/KOMX3.DLL silent " +
                  std::to_string(exchange::moduleIdTimeoutMs / 1000) + " s");
}

}  // namespace
