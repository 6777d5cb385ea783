#include "common/wutils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/checkedformat.h"
#include "common/langstore.h"
#include "common/nametables.h"
#include "testsupport/tempdir.h"

namespace {

using common::WUtils;
using logbook::ProfileSample;

std::string t(int number) {
    return common::formatText("T%03d", number);
}

// A language file with GLOBAL_STR050..113 = "T050".."T113", bound to the helper object.
class WUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string file;
        for (int n = 50; n <= 113; ++n) file += common::formatText("GLOBAL_STR%03d=", n) + t(n) + "\r\n";
        testsupport::writeFile(dir.file("English.LNG"), file);
        ASSERT_EQ(common::LangStore::load(dir.file("English.LNG"), store),
                  common::LangStore::LoadResult::Loaded);
        utils.Init(&store);
    }

    testsupport::TempDir dir;
    common::LangStore store;
    WUtils utils;
};

TEST_F(WUtilsTest, LookupNeedsABoundNonEmptyStore) {
    EXPECT_EQ(utils.GetLangText("GLOBAL_STR050"), "T050");
    EXPECT_EQ(utils.GetLangText("global_str113"), "T113");
    EXPECT_EQ(utils.GetLangText("GLOBAL_STR114"), "?GLOBAL_STR114");
    const common::LangStore empty;
    utils.Init(&empty);
    EXPECT_EQ(utils.GetLangText("GLOBAL_STR050"), "NoLangSet");
    utils.Reset();
    EXPECT_EQ(utils.GetLangText("GLOBAL_STR050"), "NoOwner");
    EXPECT_EQ(utils.GetModelName(28), "NoOwner");
}

TEST_F(WUtilsTest, NoticeOnlyWhenTheWalkLimitEndsTheSearch) {
    std::vector<std::string> notices;
    utils.SetNotice([&](const std::string& caption, const std::string& text) {
        notices.push_back(caption + "|" + text);
    });
    EXPECT_EQ(utils.GetLangText("MISSING"), "?MISSING");
    EXPECT_TRUE(notices.empty());

    common::LangStore big;
    for (int i = 0; i < 50000; ++i) big.append(common::formatText("K%05d", i), "x");
    utils.Init(&big);
    EXPECT_EQ(utils.GetLangText("MISSING"), "?MISSING");
    EXPECT_EQ(notices,
              std::vector<std::string>{"IDLANGTEXT NOT FOUND|ID: MISSING not found\nContact your dealer."});
}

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
    for (const Case& c : cases) EXPECT_EQ((utils.*c.get)(c.code), c.expected) << c.what << ' ' << c.code;
}

TEST_F(WUtilsTest, BitSetTexts) {
    struct Case {
        std::string (WUtils::*get)(std::uint32_t) const;
        std::uint32_t bits;
        std::string expected;
    };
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

TEST(WUtilsNumbersTest, HoursMinutesAndRounding) {
    EXPECT_EQ(WUtils::GetHours(7199), 1u);
    EXPECT_EQ(WUtils::GetMinutes(7199), 59u);
    EXPECT_EQ(WUtils::GetHours(3600), 1u);
    EXPECT_EQ(WUtils::GetMinutes(3659), 0u);
    struct Case {
        double x;
        int expected;
    };
    const Case cases[] = {{2.4999, 2}, {2.5, 3}, {-0.5, 0},         {-2.5, -2},
                          {-2.6, -3},  {0.0, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const Case& c : cases) EXPECT_EQ(WUtils::Round(c.x), c.expected) << c.x;
}

TEST(WUtilsNumbersTest, Formatting) {
    EXPECT_EQ(WUtils::FormatLong(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(WUtils::FormatDouble(2.5), "2.500000");
    EXPECT_EQ(WUtils::FormatDouble(-0.0000004), "-0.000000");
    EXPECT_EQ(WUtils::ParseColor("300 0 0"), (common::Colour{44, 0, 0}));
    EXPECT_EQ(WUtils::ParseColor("1 2"), (common::Colour{1, 2, 0}));
    EXPECT_EQ(WUtils::FormatColor(common::Colour{0, 128, 255}), "0 128 255");
}

TEST(WUtilsNumbersTest, RoundToMinute) {
    struct Case {
        int h, m, s;
        int expectedH, expectedM;
    };
    const Case cases[] = {
        {12, 59, 30, 13, 0},  {23, 59, 45, 23, 59}, {23, 58, 40, 23, 59},
        {10, 15, 29, 10, 15}, {0, 0, 59, 0, 1},
    };
    for (const Case& c : cases) {
        std::tm time{};
        time.tm_hour = c.h;
        time.tm_min = c.m;
        time.tm_sec = c.s;
        std::tm& result = WUtils::RoundToMinute(time);
        EXPECT_EQ(&result, &time);
        EXPECT_EQ(time.tm_hour, c.expectedH) << c.h << ':' << c.m << ':' << c.s;
        EXPECT_EQ(time.tm_min, c.expectedM) << c.h << ':' << c.m << ':' << c.s;
        EXPECT_EQ(time.tm_sec, c.s);
    }
}

std::vector<ProfileSample> samplesAt(const std::vector<double>& depths) {
    std::vector<ProfileSample> samples(depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i) samples[i].depth = depths[i];
    return samples;
}

TEST(WUtilsProfileTest, BuildDecoProfile) {
    using Segments = std::vector<std::pair<int, int>>;
    struct Case {
        std::vector<double> depths;
        Segments expected;  // depth, duration
    };
    const Case cases[] = {
        {{}, {}},
        {{7.2}, {{7, 20}}},
        {{4.6, 5.4, 5.0, 4.5}, {{5, 80}}},
        {{0.4, 3.2, 3.4, 5.5, 5.6, 2.1}, {{0, 20}, {3, 40}, {6, 40}, {2, 20}}},
        {{3.0, 3.0, 9.0}, {{3, 40}, {9, 20}}},
    };
    for (const Case& c : cases) {
        Segments got;
        for (const common::DepthSegment& s : WUtils::BuildDecoProfile(samplesAt(c.depths)))
            got.emplace_back(s.depth, s.duration);
        EXPECT_EQ(got, c.expected) << c.depths.size() << " samples";
    }
}

TEST(WUtilsProfileTest, CountAndGetSamples) {
    const std::vector<ProfileSample> samples = samplesAt({1.0, 2.0, 3.0});
    EXPECT_EQ(WUtils::CountSamples(samples), 3);
    EXPECT_EQ(WUtils::CountSamples({}), 0);
    EXPECT_EQ(WUtils::GetSample(samples, 0), nullptr);
    EXPECT_EQ(WUtils::GetSample(samples, 4), nullptr);
    EXPECT_EQ(WUtils::GetSample(samples, -1), nullptr);
    EXPECT_EQ(WUtils::GetSample(samples, 1), &samples[0]);
    EXPECT_EQ(WUtils::GetSample(samples, 3), &samples[2]);
    EXPECT_EQ(WUtils::GetSample({}, 1), nullptr);
}

TEST(WUtilsProfileTest, GetWarningLevels) {
    struct Case {
        std::vector<std::uint32_t> words;
        int n;
        int chill, microbubble, workload;
    };
    const Case cases[] = {
        {{0x0B, 0x88, 0}, 3, 10, 0, 0},
        {{0x0B, 0x88, 0}, 1, 10, 3, 0},
        {{0x0B, 0x88, 0}, 0, 10, 0, 0},  // below 1: the whole list
        {{0x0B, 0x88, 0}, 9, 10, 0, 0},  // beyond the end: the whole list
        {{0x75, 0}, 2, 0, 5, 7},         // the levels of the last warning stay
        {{0x80, 0x80, 0x80}, 3, -30, 0, 0},
        {{0x8000000B}, 1, 0, 0, 0},  // negative as a signed word: no warning
        {{}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<ProfileSample> samples(c.words.size());
        for (std::size_t i = 0; i < c.words.size(); ++i) samples[i].warningWord = c.words[i];
        const common::WarningLevels levels = WUtils::GetWarningLevels(samples, c.n);
        EXPECT_EQ(levels.chill, c.chill) << c.n;
        EXPECT_EQ(levels.microbubbleLevel, c.microbubble) << c.n;
        EXPECT_EQ(levels.workloadLevel, c.workload) << c.n;
    }
    // Chill is 16-bit arithmetic, as in the device's records.
    std::vector<ProfileSample> chilly(3277);
    for (ProfileSample& s : chilly) s.warningWord = 0x08;
    EXPECT_EQ(WUtils::GetWarningLevels(chilly, 0).chill, static_cast<std::int16_t>(32770));
}

TEST(WUtilsCountryTest, CountryCodeFromTheLocale) {
    struct Case {
        const char* locale;
        int code;
    };
    const Case cases[] = {
        {"cs_CZ.UTF-8", 420},
        {"cs_CZ", 420},
        {"en_GB.UTF-8@euro", 44},
        {"de_DE", 49},
        {"sk_SK.UTF-8", 421},
        {"en_US", 1},
        {"xx_QQ", 1},
        {"cs", 420},
        {"en", 1},
        {"C", -1},
        {"C.UTF-8", -1},
        {"POSIX", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(WUtils::CountryCodeOfLocale(c.locale), c.code) << c.locale;
}

// Saves and restores one environment variable.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WUtilsCountryTest, LcAllThenLcMessagesThenLang) {
    {
        ScopedEnv all("LC_ALL", "");  // empty counts as unset
        ScopedEnv messages("LC_MESSAGES", "cs_CZ.UTF-8");
        ScopedEnv lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(WUtils::GetCountryCode(), 420);
    }
    {
        ScopedEnv all("LC_ALL", nullptr);
        ScopedEnv messages("LC_MESSAGES", nullptr);
        ScopedEnv lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(WUtils::GetCountryCode(), 49);
    }
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", nullptr);
    EXPECT_EQ(WUtils::GetCountryCode(), -1);
}

std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(NameTablesTest, CzechDefaultsAndReset) {
    common::WUtils utils;
    common::NameTables& names = utils.names();
    EXPECT_EQ(names.ProfileEventNames[2], "Porušení stropu deko.");
    EXPECT_EQ(names.NewDivesGroupName, " Nové ponory");
    EXPECT_EQ(names.MonthNames[0], "Leden");
    EXPECT_EQ(names.MonthNames[11], "Prosinec");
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
            if (!table.names[i].empty()) {
                EXPECT_EQ(characters(table.names[i]), table.width) << table.names[i];
            }
        }

    names.MonthNames[0] = "January";
    names.ActivityNames[12] = "Other";
    names.reset();
    EXPECT_EQ(names.MonthNames[0], "Leden");
    EXPECT_EQ(names.ActivityNames[12], "         Jiný");
}

}  // namespace
