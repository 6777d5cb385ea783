/*
 * Tests the helper that turns codes and bit sets into texts looked up in a bound language store,
 * and its Czech default name tables. The fixture writes a language file whose keys GLOBAL_STR050
 * to GLOBAL_STR113 hold the values T050 to T113, loads it and binds the store with Init. Each
 * expected text therefore names the key it came from. The tests cover the fallback markers, the
 * not-found notice, the code and bit-set tables, the narrow Texts interface and the width padding
 * of the name tables.
 */
#include "common/wutils.h"

#include <gtest/gtest.h>

#include <string>

#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/nametables.h"
#include "testsupport/tempdir.h"

namespace {

using common::WUtils;

// Produces the zero-padded values written in SetUp, so t(7) gives "T007" and t(113) gives "T113".
std::string t(int number) {
    return common::formatText("T%03d", number);
}

// A language file with GLOBAL_STR050..113 = "T050".."T113", bound to the helper object.
class WUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string file;
        // Each line reads like "GLOBAL_STR050=T050" and ends in CR LF, giving 64 entries for 50
        // through 113.
        for (int n = 50; n <= 113; ++n) file += common::formatText("GLOBAL_STR%03d=", n) + t(n) + "\r\n";
        testsupport::writeFile(dir.file("English.LNG"), file);
        // A failed ASSERT returns from SetUp, so Init only runs on a store that has loaded.
        ASSERT_EQ(common::LangStore::load(dir.file("English.LNG"), store),
                  common::LangStore::LoadResult::Loaded);
        // utils keeps a pointer to store; members are destroyed in reverse order, so utils goes
        // before store and store before dir.
        utils.Init(&store);
    }

    testsupport::TempDir dir;
    common::LangStore store;
    WUtils utils;
};

// Lookup matches keys regardless of case and returns "?" plus the key when it is absent. An empty
// store gives "NoLangSet", and after Reset both text lookups and code texts give "NoOwner".
TEST_F(WUtilsTest, LookupNeedsABoundNonEmptyStore) {
    EXPECT_EQ(utils.GetLangText("GLOBAL_STR050"), "T050");
    EXPECT_EQ(utils.GetLangText("global_str113"), "T113");
    EXPECT_EQ(utils.GetLangText("GLOBAL_STR114"), "?GLOBAL_STR114");
    const common::LangStore empty;
    // empty is a local const, so the pointer stays valid until Reset drops it two lines later.
    utils.Init(&empty);
    EXPECT_EQ(utils.GetLangText("GLOBAL_STR050"), "NoLangSet");
    utils.Reset();
    EXPECT_EQ(utils.GetLangText("GLOBAL_STR050"), "NoOwner");
    EXPECT_EQ(utils.GetModelName(28), "NoOwner");
}

// A miss in the small fixture store stays silent. Only the 50000-entry store, where the walk limit
// ends the search, calls the notice, whose caption and text are joined with "|".
TEST_F(WUtilsTest, NoticeOnlyWhenTheWalkLimitEndsTheSearch) {
    std::vector<std::string> notices;
    utils.SetNotice([&](const std::string& caption, const std::string& text) {
        notices.push_back(caption + "|" + text);
    });
    EXPECT_EQ(utils.GetLangText("MISSING"), "?MISSING");
    EXPECT_TRUE(notices.empty());

    common::LangStore big;
    // The keys run from K00000 to K49999, and none of them is MISSING.
    for (int i = 0; i < 50000; ++i) big.append(common::formatText("K%05d", i), "x");
    utils.Init(&big);
    EXPECT_EQ(utils.GetLangText("MISSING"), "?MISSING");
    EXPECT_EQ(notices,
              std::vector<std::string>{"IDLANGTEXT NOT FOUND|ID: MISSING not found\nContact your dealer."});
}

// The ten listed model codes map to T050 to T059, and any other code falls to T060. Altitude
// classes 1 to 4 map to T061 to T064 and anything else is empty. Weather 0 to 5 maps to T071 to
// T076. Suit 0 to 5 maps to T078 to T083. Both weather and suit fall back to T077. Source 1 to 5
// maps to T108 to T112, and other codes give T113.
TEST_F(WUtilsTest, CodeTexts) {
    struct Case {
        const char* what;
        std::string (WUtils::*get)(std::uint32_t) const;
        std::uint32_t code;
        std::string expected;
    };
    const Case cases[] = {
        {"model", &WUtils::GetModelName, 28, t(50)},
        {"model", &WUtils::GetModelName, 61, t(51)},
        {"model", &WUtils::GetModelName, 30, t(52)},
        {"model", &WUtils::GetModelName, 63, t(53)},
        {"model", &WUtils::GetModelName, 68, t(54)},
        {"model", &WUtils::GetModelName, 64, t(55)},
        {"model", &WUtils::GetModelName, 72, t(56)},
        {"model", &WUtils::GetModelName, 164, t(57)},
        {"model", &WUtils::GetModelName, 244, t(58)},
        {"model", &WUtils::GetModelName, 255, t(59)},
        {"model", &WUtils::GetModelName, 0, t(60)},
        {"model", &WUtils::GetModelName, 100, t(60)},
        {"altitude", &WUtils::GetAltitudeClassText, 1, t(61)},
        {"altitude", &WUtils::GetAltitudeClassText, 4, t(64)},
        {"altitude", &WUtils::GetAltitudeClassText, 0, ""},
        {"altitude", &WUtils::GetAltitudeClassText, 5, ""},
        {"weather", &WUtils::GetWeatherText, 0, t(71)},
        {"weather", &WUtils::GetWeatherText, 5, t(76)},
        {"weather", &WUtils::GetWeatherText, 6, t(77)},
        {"weather", &WUtils::GetWeatherText, static_cast<std::uint32_t>(-1), t(77)},  // weather 0 (none) - 1
        {"suit", &WUtils::GetSuitText, 0, t(78)},
        {"suit", &WUtils::GetSuitText, 5, t(83)},
        {"suit", &WUtils::GetSuitText, static_cast<std::uint32_t>(-1), t(77)},
        {"source", &WUtils::GetSourceText, 1, t(108)},
        {"source", &WUtils::GetSourceText, 5, t(112)},
        {"source", &WUtils::GetSourceText, 0, t(113)},
        {"source", &WUtils::GetSourceText, 6, t(113)},
    };
    // The streamed name and code identify the failing row.
    for (const Case& c : cases) EXPECT_EQ((utils.*c.get)(c.code), c.expected) << c.what << ' ' << c.code;
}

// Dive-type bits 2 to 9 map to T084 to T091 joined by ", ". Activity bits 0 to 11 map to T092 to
// T103. Alarm bits 0, 3, 4 and 5 map to T104 to T107, each preceded by a space except bit 0. Bits
// with no text add nothing.
TEST_F(WUtilsTest, BitSetTexts) {
    struct Case {
        std::string (WUtils::*get)(std::uint32_t) const;
        std::uint32_t bits;
        std::string expected;
    };
    // n stays below 32 in every case, so the unsigned shift is defined.
    const auto bit = [](int n) { return 1U << n; };
    const Case cases[] = {
        {&WUtils::GetDiveTypeText, bit(2) | bit(4) | bit(6) | bit(8),
         t(84) + ", " + t(86) + ", " + t(88) + ", " + t(90)},
        {&WUtils::GetDiveTypeText, bit(3) | bit(5) | bit(7) | bit(9),
         t(85) + ", " + t(87) + ", " + t(89) + ", " + t(91)},
        {&WUtils::GetDiveTypeText, bit(0) | bit(1), ""},
        // Without a water bit no comma trails; NITROX alone has none before it.
        {&WUtils::GetDiveTypeText, bit(3) | bit(4), t(85) + ", " + t(86)},
        {&WUtils::GetDiveTypeText, bit(8), t(90)},
        {&WUtils::GetActivityText, bit(1) | bit(5), t(93) + ", " + t(97)},
        {&WUtils::GetActivityText, bit(0) | bit(11), t(92) + ", " + t(103)},
        {&WUtils::GetActivityText, bit(12), ""},
        {&WUtils::GetAlarmText, bit(3) | bit(5), " " + t(105) + " " + t(107)},
        {&WUtils::GetAlarmText, bit(0) | bit(4), t(104) + " " + t(106)},
        {&WUtils::GetAlarmText, bit(1) | bit(2), ""},
    };
    for (const Case& c : cases) EXPECT_EQ((utils.*c.get)(c.bits), c.expected) << std::hex << c.bits;
}

// Code that holds only the narrow interface gets the same texts as the helper's own functions.
TEST_F(WUtilsTest, CodeTextsThroughTheTextsInterface) {
    // The free functions taking a Texts reference must agree with the member functions, including
    // for codes 44 and 0xFFFFFFFF, which no table lists.
    const common::Texts& texts = utils;
    for (const std::uint32_t code : {0u, 1u, 3u, 28u, 61u, 255u, 0x2Cu, 0xFFFFFFFFu}) {
        EXPECT_EQ(common::GetModelName(texts, code), utils.GetModelName(code)) << code;
        EXPECT_EQ(common::GetAltitudeClassText(texts, code), utils.GetAltitudeClassText(code)) << code;
        EXPECT_EQ(common::GetWeatherText(texts, code), utils.GetWeatherText(code)) << code;
        EXPECT_EQ(common::GetSuitText(texts, code), utils.GetSuitText(code)) << code;
        EXPECT_EQ(common::GetSourceText(texts, code), utils.GetSourceText(code)) << code;
        EXPECT_EQ(common::GetDiveTypeText(texts, code), utils.GetDiveTypeText(code)) << code;
        EXPECT_EQ(common::GetActivityText(texts, code), utils.GetActivityText(code)) << code;
        EXPECT_EQ(common::GetAlarmText(texts, code), utils.GetAlarmText(code)) << code;
    }
    // Pinning one value directly catches both paths being wrong in the same way.
    EXPECT_EQ(common::GetAltitudeClassText(texts, 2), t(62));
}

// Counts code points by skipping UTF-8 continuation bytes of the form 10xxxxxx, so the two bytes
// 0xC5 0xA1 count as 1.
std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Without Init the helper still carries Czech defaults. Non-empty alarm, dive-type and activity
// names are padded to 10, 15 and 13 characters.
TEST(NameTablesTest, CzechDefaultsAndReset) {
    common::WUtils utils;
    common::NameTables& names = utils.names();
    EXPECT_EQ(names.ProfileEventNames[2], "Porušení stropu deko.");
    EXPECT_EQ(names.NewDivesGroupName, " Nové ponory");
    EXPECT_EQ(names.MonthNames[0], "ledna");
    EXPECT_EQ(names.MonthNames[11], "prosince");
    EXPECT_EQ(names.WeekdayNames[0], "Neděle");
    EXPECT_EQ(names.AlarmNames[1], "");
    EXPECT_EQ(names.DiveTypeNames[9], "            SCR");
    // The statistics window aligns these on the right by their width in characters.
    const struct {
        const std::string* names;
        std::size_t count;
        std::size_t width;
    } padded[] = {
        {names.AlarmNames.data(), names.AlarmNames.size(), 10},
        {names.DiveTypeNames.data(), names.DiveTypeNames.size(), 15},
        {names.ActivityNames.data(), names.ActivityNames.size(), 13},
    };
    for (const auto& table : padded)
        for (std::size_t i = 0; i < table.count; ++i) {
            // Empty entries such as AlarmNames[1] have no width to check.
            if (!table.names[i].empty()) {
                EXPECT_EQ(characters(table.names[i]), table.width) << table.names[i];
            }
        }

    names.MonthNames[0] = "January";
    names.ActivityNames[12] = "Other";
    // reset restores every edited entry to its default.
    names.reset();
    EXPECT_EQ(names.MonthNames[0], "ledna");
    EXPECT_EQ(names.ActivityNames[12], "         Jiný");
}

}  // namespace
