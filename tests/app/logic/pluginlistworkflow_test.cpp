// The plug-in list workflow without a window: a list built from the plug-in files beside the
// program and written, read back next time; a registered plug-in, the first one chosen; a list
// file that cannot be written reported, not swallowed.
#include "app/logic/pluginlistworkflow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
        pluginflow::loadList(listPath, programDir, download, namer, exchange::readDownloadId);
    EXPECT_TRUE(built.built);
    EXPECT_FALSE(built.saveFailed);
    ASSERT_EQ(download.plugins.size(), 1u);
    EXPECT_EQ(download.selectedPluginId, 2001);
    EXPECT_TRUE(std::filesystem::exists(listPath));

    common::DownloadSettings again;
    const pluginflow::Loaded read =
        pluginflow::loadList(listPath, programDir, again, namer, exchange::readDownloadId);
    EXPECT_FALSE(read.built);
    ASSERT_EQ(again.plugins.size(), 1u);
    EXPECT_EQ(again.plugins.entries().front().displayName, "Plug-in 2001");
    EXPECT_EQ(again.selectedPluginId, -1) << "a list read from its file chooses nothing";

    common::DownloadSettings unwritable;
    const pluginflow::Loaded failed = pluginflow::loadList(programDir + "missing/DECOCMP.INI", programDir,
                                                           unwritable, namer, exchange::readDownloadId);
    EXPECT_TRUE(failed.built);
    EXPECT_TRUE(failed.saveFailed);
    EXPECT_EQ(unwritable.plugins.size(), 1u) << "the list is kept for this run";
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
        return exchange::RefusedModule{path, answer};
    };
    EXPECT_EQ(pluginflow::refusedLines(text, {}), "");
    EXPECT_EQ(pluginflow::refusedLines(text, {refused("/p/KOMX1.DLL", Failure::Crashed, 11),
                                              refused("/p/KOMX2.DLL", Failure::Ended, 3),
                                              refused("/p/KOMX3.DLL", Failure::Hung, 0)}),
              "\n/p/KOMX1.DLL crashed 11\n/p/KOMX2.DLL ended 3\n/p/KOMX3.DLL silent " +
                  std::to_string(exchange::moduleIdTimeoutMs / 1000) + " s");
}

}  // namespace
