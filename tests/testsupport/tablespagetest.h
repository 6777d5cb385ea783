// The fixture of the tests of a page that works on decompression tables (the decompression page,
// the planner): a fresh program directory, scripted dialogs, the program's state with the shipped
// English texts, the tables the test reads from its own text, a print grid for the tests' own print
// jobs and the page, which the test's SetUp makes. The page goes first; every scripted answer must
// have been asked for. Needs PELAGORDIN_LNG_DIR (every GUI test has it).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/langstore.h"
#include "common/printgrid.h"
#include "common/programstate.h"
#include "common/wutils.h"
#include "deco/logic/decotables.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/tempdir.h"

namespace testsupport {

template <class Page>
class TablesPageTest : public testing::Test {
protected:
    // Loads the English texts into the program's state and reads the tables from text; SetUp runs
    // it under ASSERT_NO_FATAL_FAILURE before it makes the page.
    void loadTextsAndTables(std::string_view text) {
        const std::string path = (std::filesystem::path(PELAGORDIN_LNG_DIR) / "English.LNG").string();
        ASSERT_EQ(common::LangStore::load(path, state.langEntries), common::LangStore::LoadResult::Loaded);
        utils.Init(&state.langEntries);
        deco::readDecoTables(text, tables);
    }
    void TearDown() override {
        page.reset();
        EXPECT_TRUE(dialogs.done());
    }

    std::string lang(const char* key) const { return utils.GetLangText(key); }

    ProgramHome home;
    ScriptedDialogs dialogs;
    deco::DecoTables tables;
    MINFO state;
    common::WUtils utils;
    common::PrintGrid grid;  // the tests' own print jobs
    std::unique_ptr<Page> page;
};

}  // namespace testsupport
