/*
 * Checks that the number helpers read text the way the C runtime's atoi and atof do, and write
 * integers and doubles as text. Readers skip leading whitespace, take an optional sign and stop at
 * the first character they cannot use. Out-of-range integers clamp to the int limits, and anything
 * that is not a finite double reads as 0. Formatting gives the shortest text that reads back to
 * the same double. The locale test re-runs those formatting expectations under a decimal-comma
 * locale.
 */
#include "platform/cnumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Overflow clamps rather than wraps: "2147483648" is one past INT_MAX and still gives INT_MAX. A
// sign must be followed directly by a digit, so "+-3" and "- 3" give 0.
TEST(CnumberTest, ParseAtoiReadsLikeTheCRuntime) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"12", 12},
        {"  -7x", -7},
        {"\t\n\v\f\r 5", 5},
        {"abc", 0},
        {"+3", 3},
        {"", 0},
        {"-", 0},
        {"+-3", 0},
        {"- 3", 0},
        {"4 2", 4},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    // The text is printed between quotes so an empty or whitespace-only case is visible in a
    // failure.
    for (const Case& c : cases) EXPECT_EQ(platform::parseAtoi(c.text), c.expected) << '"' << c.text << '"';
}

TEST(CnumberTest, ParseAtofReadsLikeTheCRuntimeButOnlyFiniteNumbers) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"12.5", 12.5},
        {"  -3.25m", -3.25},
        {"+7", 7.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e2", 100.0},
        {"1e", 1.0},
        {"1,5", 1.0},
        {"", 0.0},
        {"-", 0.0},
        {".", 0.0},
        {"--5", 0.0},
        {"abc", 0.0},
        {"1e-999", 0.0},
        {"\t\n 4", 4.0},
        // What a user may type into a number box that is no finite number: read as 0.
        {"nan", 0.0},
        {"NaN", 0.0},
        {"-nan", 0.0},
        {"inf", 0.0},
        {"-INF", 0.0},
        {"infinity", 0.0},
        {"1e999", 0.0},
        {"-1e400", 0.0},
    };
    for (const Case& c : cases) {
        const double read = platform::parseAtof(c.text);
        // The finiteness check comes first so a NaN or infinity is reported as such, not only as
        // an unequal value.
        EXPECT_TRUE(std::isfinite(read)) << '"' << c.text << '"';
        EXPECT_EQ(read, c.expected) << '"' << c.text << '"';
    }
    // The largest double is itself finite and comes back unchanged, so only values beyond it (such
    // as 1e999) fall to 0.
    EXPECT_EQ(platform::parseAtof("1.7976931348623157e308"), std::numeric_limits<double>::max());
}

TEST(CnumberTest, FormatIntCoversTheWholeRange) {
    EXPECT_EQ(platform::formatInt(0), "0");
    EXPECT_EQ(platform::formatInt(-42), "-42");
    EXPECT_EQ(platform::formatInt(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(platform::formatInt(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// Both formatting tests share these expectations, so they hold in the default locale and under a
// comma locale alike. The smallest subnormal is checked by reading its text back with from_chars,
// which ignores the locale, rather than by comparing a fixed string.
void expectShortestForms() {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0.1, "0.1"}, {-1.0, "-1"},    {12.5, "12.5"},       {1e300, "1e+300"},
        {0.0, "0"},   {1e-7, "1e-07"}, {123456.0, "123456"}, {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::formatDoubleShortest(c.value), c.expected);
    const double lowest = std::numeric_limits<double>::denorm_min();
    const std::string text = platform::formatDoubleShortest(lowest);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, lowest) << text;
}

TEST(CnumberTest, FormatDoubleShortestGivesTheShortestRoundTrip) {
    expectShortestForms();
}

TEST(CnumberTest, FormatDoubleShortestIgnoresACommaLocale) {
    // The name is copied because the string setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* locales[] = {"de_DE.UTF-8", "cs_CZ.UTF-8", "fr_FR.UTF-8", "de_DE", "cs_CZ"};
    bool switched = false;
    for (const char* name : locales) {
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    // scripts/deps.sh generates cs_CZ.UTF-8, so this test always runs.
    ASSERT_TRUE(switched) << "no locale with a decimal comma is installed";
    // Confirms the decimal point really became a comma, so the formatting checks below are not run
    // in a locale that cannot show the fault.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expectShortestForms();
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
