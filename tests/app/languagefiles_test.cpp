// The shipped language files hold a text for every key the program looks up, and every text that
// serves as a format has exactly the conversions the code passes with it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/wutils.h"
#include "deco/logic/decompression.h"
#include "pages/logic/divedetails.h"
#include "platform/utf8.h"
#include "tools/logic/divestatistics.h"

namespace {

namespace fs = std::filesystem;

// Keys named literally anywhere in the program's sources.
std::set<std::string> keysInSources() {
    const std::regex key(R"re("([A-Z]+_[A-Z]+[0-9]{3})")re");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PELAGORDIN_SOURCE_DIR) / "src")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it)
            keys.insert((*it)[1]);
    }
    return keys;
}

// Keys the code builds from a number: the event, month and weekday names, and the helper texts.
std::set<std::string> numberedKeys() {
    std::set<std::string> keys;
    auto range = [&keys](const char* prefix, int from, int to) {
        for (int n = from; n <= to; ++n) keys.insert(common::formatText(std::string(prefix) + "%03d", n));
    };
    range("MAINFORM_TEXT", 22, 48);
    range("GLOBAL_STR", 50, 64);
    range("GLOBAL_STR", 71, 113);
    return keys;
}

// Texts used as formats, with the kinds of the arguments the code passes.
const std::map<std::string, std::vector<common::ArgKind>>& formats() {
    using K = common::ArgKind;
    static const std::map<std::string, std::vector<K>> table = {
        {"MAINFORM_STR136", {K::Integer}},
        {"MAINFORM_STR773", {K::Integer}},
        {"MAINFORM_STR161", {K::Integer}},
        {"LIVE_STR003", {K::Integer}},
        {"MAINFORM_STR182", {K::String, K::Integer}},
        {"MAINFORM_STR184", {K::Integer}},
        {"MAINFORM_STR187", {K::Integer}},
        {"MAINFORM_STR229", {K::Integer}},
        {"MAINFORM_TEXT011", {K::Integer}},
        {"MAINFORM_STR198", {K::String}},
        {"MAINFORM_STR200", {K::Integer}},
        {"IMPORTWIN_STR001", {K::Integer}},
        {"MAINFORM_TEXT012", {K::Integer}},
        {"MAINFORM_TEXT013", {K::Integer}},
        {"MAINFORM_STR126", {K::Integer}},
        {"MSG_STATUS300", {K::String}},
        {"MAINFORM_STR500", {K::String, K::String}},
        {"SAFETY_STR501", {K::String}},
        {"SAFETY_STR502", {K::String, K::String}},
        {"SAFETY_STR503", {K::String}},
        {"SAFETY_STR504", {K::String, K::String}},
        {"SAFETY_STR505", {K::String}},
        {"GRAF_STR001", {K::Integer, K::Double}},
        {"GLOBAL_PRT001", {K::Integer, K::Double}},
        {"GLOBAL_PRT067", {K::Integer, K::String, K::Integer, K::Integer, K::Integer}},
        {"DIVE_STR001", {K::Integer, K::String, K::Integer, K::Integer, K::Integer, K::String}},
        {"DIVE_TEXT031", {K::Double}},
        {"DIVE_TEXT057", {K::Double}},
        {"SOUND_STR001", {K::String, K::Integer}},
        {"SOUND_STR002", {K::String, K::String}},
        {"SOUND_STR006", {K::String}},
        {"INTACT_STR450", {K::String, K::String}},
        {"INTACT_STR451", {K::String}},
        {"INTACT_STR452", {K::String}},
        {"INTACT_STR453", {K::String}},
        {"INTACT_STR454", {K::String, K::String}},
        {"INTACT_STR455", {K::String, K::String}},
        {"INTACT_STR456", {K::String, K::String}},
        {"INTACT_STR457", {K::String}},
        {"KEEPING_STR001", {K::String, K::String}},
        {"KEEPING_STR002", {K::String, K::String}},
        {"MAINFORM_STR001", {K::Integer}},
        {"MAINFORM_STR153", {K::String}},
        {"MAINFORM_STR154", {K::String}},
        {"MAINFORM_STR156", {K::Integer}},
        {"MAINFORM_STR206", {K::String}},
        {"MAINFORM_STR207", {K::Integer}},
        {"MAINFORM_STR172",
         {K::Integer, K::Integer, K::Integer, K::Integer, K::Integer, K::String, K::String}},
        {"MAINFORM_STR173",
         {K::Integer, K::Integer, K::Integer, K::Integer, K::Integer, K::String, K::String}},
        {"NEWDIVE_STR026", {K::Integer}},
        {"MAINFORM_STR234", {K::String, K::String}},
        {"MAINFORM_STR270", {K::String, K::String}},
        {"MAINFORM_STR246", {K::String}},
        {"MAINFORM_STR271", {K::String}},
        {"MAINFORM_STR247", {K::String}},
        {"MAINFORM_STR248", {K::String}},
        {"MAINFORM_STR243", {K::Integer, K::Integer, K::Integer, K::Integer, K::Integer}},
        {"MAINFORM_STR244", {K::Integer, K::Integer, K::Integer, K::Integer, K::Integer}},
        {"MAINFORM_STR249", {K::Integer, K::String, K::Integer, K::Integer, K::Integer}},
        {"MAINFORM_STR250", {K::Double}},
        {"MAINFORM_STR251", {K::Double}},
        {"MAINFORM_STR252", {K::Double}},
        {"MAINFORM_STR253", {K::Double}},
        {"MAINFORM_STR254", {K::Double}},
        {"ALADINRX_STR001", {K::Integer, K::String}},
        {"ALADINRX_STR013", {K::Integer, K::String}},
        {"ALADINRX_STR015", {K::String, K::String, K::String}},
        {"ALADINRX_STR600", {K::String, K::String, K::String, K::String}},
        {"ALADINRX_STR601", {K::String}},
        {"SETTING_TEXT600", {K::String}},
        {"ALADINRX_STR003", {K::Integer}},
        {"MAINFORM_TEXT051", {K::Integer}},
        {"MAINFORM_TEXT057", {K::String}},
        {"KOMXDESC004", {K::String}},
        {"AUTOR_STR001", {K::Integer, K::Integer, K::Integer, K::Integer}},
        {"AUTOR_STR002", {K::Integer}},
        {"DECO_STR024", {K::Integer}},
        {"DECO_STR025", {K::Integer, K::Integer, K::Integer, K::Integer}},
        {"DECO_STR026", {K::Integer, K::Integer, K::Integer, K::Integer}},
        {"DECO_STR027", {K::Integer, K::Integer}},
        {"DECO_STR030", {K::Integer}},
        {"DECO_STR031", {K::Integer, K::Integer}},
        {"PLAN_TEXT407", {K::Char, K::Char}},
        {"PLAN_TEXT409", {K::Double, K::Integer, K::Integer, K::Double}},
        {"PLAN_TEXT411", {K::Double, K::Integer}},
        {"DECO_TEXT422", {K::Integer}},
        {"MAINFORM_PRT024", {K::Integer, K::Integer}},
        {"MAINFORM_PRT015", {K::Integer, K::String}},
        {"FILES_TEXT021", {K::String, K::String}},
        {"PLAN_TEXT061", {K::String, K::String}},
        {"DATATRAK_TEXT001", {K::Integer, K::Integer}},
        {"PLAN_TEXT062", {K::Integer, K::Double}},
        {"MAINFORM_STR750", {K::String, K::String}},
        {"MAINFORM_STR753", {K::String, K::String}},
        {"SETTING_TEXT580", {K::String}},
        {"SETTING_TEXT581", {K::String}},
        {"SAFETY_STR580", {K::Integer}},
        {"STATWIN_TEXT754", {K::Integer}},
    };
    return table;
}

class LanguageFile : public testing::TestWithParam<const char*> {};

TEST_P(LanguageFile, HoldsEveryKeyTheProgramUses) {
    common::LangStore store;
    const std::string path = (fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string();
    ASSERT_EQ(common::LangStore::load(path, store), common::LangStore::LoadResult::Loaded);
    std::set<std::string> keys = keysInSources();
    keys.merge(numberedKeys());
    for (const std::string& key : keys) {
        const std::string text = store.lookup(key);
        EXPECT_NE(text, "?" + key) << GetParam() << " lacks " << key;
    }
}

TEST_P(LanguageFile, FormatsTakeWhatTheCodePasses) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    for (const auto& [key, expected] : formats()) {
        std::vector<common::ArgKind> kinds;
        const std::string text = store.lookup(key);
        EXPECT_EQ(common::countConversions(text, &kinds), static_cast<int>(expected.size()))
            << key << ": " << text;
        EXPECT_EQ(kinds, expected) << key;
    }
    // The caption clock keeps what stands before the caption's first "-".
    for (const char* key : {"MAINFORM_TEXT003", "MAINFORM_TEXT004"}) {
        EXPECT_EQ(store.lookup(key).find('-'), std::string::npos) << key;
    }
    // The dive tree reads a group's count back after "- (": every count text keeps it.
    for (const char* key : {"MAINFORM_TEXT011", "MAINFORM_TEXT012", "MAINFORM_TEXT013"}) {
        EXPECT_EQ(store.lookup(key).find("- (%ld"), 0u) << key;
    }
}

// Only the first of two texts under one key can ever be shown: every key stands once.
TEST_P(LanguageFile, HoldsEachKeyOnce) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    std::map<std::string, int> seen;
    for (const auto& entry : store.entries()) {
        std::string key = entry.key;
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(++seen[key], 1) << key << " stands more than once";
    }
}

// The names the Aladin protocol documents for its model codes; a text two codes share takes the
// documented one's name, and a text only undocumented codes use names no model.
TEST_P(LanguageFile, DiveComputerNamesFollowTheDocumentedModelCodes) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    common::WUtils utils;
    utils.Init(&store);
    const std::vector<std::pair<std::uint32_t, const char*>> names = {
        {28, "Aladin Air Twin"},
        {62, "Aladin Sport Plus"},
        {30, "Aladin Sport Plus"},
        {63, "Aladin Pro"},
        {31, "Aladin Pro"},
        {68, "Aladin Air Z"},
        {52, "Aladin Air Z"},
        {164, "Aladin Air Z O2"},
        {244, "Aladin Air Z Nitrox"},
        {255, "Aladin Pro Ultra"},
        {29, "Aladin"},
        {61, "Aladin"},
        {64, "Aladin"},
        {72, "Aladin"},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(utils.GetModelName(code), name) << code;
    EXPECT_EQ(utils.GetModelName(100), store.lookup("GLOBAL_STR060"));
}

// A name as it reads: without the caption's colon, the access key's "&" or the blanks that line
// the printout up.
std::string bareName(std::string text) {
    std::erase(text, '&');
    while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The statistics count the activity bits of the dive page; each counter carries the name the dive
// page gives the same bit, in the window's caption and on paper.
TEST_P(LanguageFile, StatisticsNameEachActivityBitAsTheDivePageDoes) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    std::size_t activities = 0;
    for (const tools::StatisticsRow& row : tools::statisticsRows) {
        if (row.group != tools::CounterGroup::Activity) continue;
        ++activities;
        const auto bit = static_cast<std::size_t>(row.index);
        const std::string divePage = bareName(store.lookup(pages::details::activityCheckKeys.at(bit)));
        EXPECT_EQ(bareName(store.lookup(row.captionKey)), divePage) << "bit " << bit;
        EXPECT_EQ(bareName(store.lookup(row.paperKey)), divePage) << "bit " << bit;
    }
    EXPECT_EQ(activities, 13u);
}

// One name per activity: the printed dive page and the filter call each activity bit what the
// dive page calls it.
TEST_P(LanguageFile, ThePrintedDivePageAndTheFilterNameEachActivityAsTheDivePageDoes) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    // The filter's check boxes by activity bit.
    const int filterKeys[13] = {27, 31, 36, 37, 39, 34, 28, 32, 38, 33, 35, 29, 30};
    for (std::size_t bit = 0; bit < 13; ++bit) {
        const std::string divePage = bareName(store.lookup(pages::details::activityCheckKeys[bit]));
        if (bit < 12) {
            EXPECT_EQ(
                bareName(store.lookup(common::formatText("GLOBAL_STR%03d", 92 + static_cast<int>(bit)))),
                divePage)
                << "bit " << bit;
        }
        EXPECT_EQ(bareName(store.lookup(common::formatText("FILTERFRM_TEXT%03d", filterKeys[bit]))), divePage)
            << "bit " << bit;
    }
}

// The printed logbook's title names the logbook with the word the page header uses.
TEST_P(LanguageFile, TheLogbookTitleSaysLogbookAsThePageHeaderDoes) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    EXPECT_EQ(
        common::formatText(store.lookup("MAINFORM_PRT001"), 5L).rfind(store.lookup("GLOBAL_PRT066") + " ", 0),
        0u);
}

// One word for the logbook in each language, the one the tree, menus and splash use, and no
// other system's name where the desktop is meant.
TEST_P(LanguageFile, NamesTheLogbookWithOneWordAndTheDesktopAsTheDesktop) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    const bool czech = std::string(GetParam()) == "Czech.LNG";
    for (const common::LangStore::Entry& entry : store.entries()) {
        std::string lower = entry.text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (czech) {
            EXPECT_EQ(lower.find("logbook"), std::string::npos) << entry.key << ": " << entry.text;
        }
        EXPECT_EQ(lower.find("windows"), std::string::npos) << entry.key << ": " << entry.text;
    }
}

// The printed statistics put a counter after each name: the names of one column are right-aligned
// to one width, so their counters stand in one column.
TEST_P(LanguageFile, StatisticsNamesOfAColumnShareOneWidth) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    auto widths = [&store](int from, int to) {
        std::set<std::size_t> found;
        for (int n = from; n <= to; ++n) {
            found.insert(platform::utf8Length(store.lookup(common::formatText("STATWIN_STR%03d", n))));
        }
        return found;
    };
    EXPECT_EQ(widths(45, 57).size(), 1u) << "activities";
    EXPECT_EQ(widths(58, 65).size(), 1u) << "dive types";
    EXPECT_EQ(widths(66, 69).size(), 1u) << "alarms";
}

// An altitude class reads the same wherever it is shown (dive page and printouts, new-dive dialog,
// filter; the decompression page names the set, made for the class): the range of altitudes the
// engine judges the class for.
TEST_P(LanguageFile, EachAltitudeClassNamesTheRangeTheEngineJudgesItFor) {
    common::LangStore store;
    ASSERT_EQ(common::LangStore::load((fs::path(PELAGORDIN_LNG_DIR) / GetParam()).string(), store),
              common::LangStore::LoadResult::Loaded);
    const std::regex range(R"((\d+) - (\d+)( m.*)?)");
    for (int altitudeClass = 1; altitudeClass <= 4; ++altitudeClass) {
        const deco::AltitudeRange engine = deco::altitudeClassRange(altitudeClass);
        const std::string expected = std::to_string(engine.from) + " - " + std::to_string(engine.to);
        for (const std::string& key : {common::formatText("GLOBAL_STR%03d", 60 + altitudeClass),
                                       common::formatText("NEWDIVE_TEXT%03d", 3 + altitudeClass),
                                       common::formatText("FILTERFRM_TEXT%03d", 7 + altitudeClass)}) {
            std::smatch m;
            const std::string text = store.lookup(key);
            ASSERT_TRUE(std::regex_match(text, m, range)) << key << ": " << text;
            EXPECT_EQ(m[1].str() + " - " + m[2].str(), expected) << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFile, testing::Values("Czech.LNG", "English.LNG"));

}  // namespace
