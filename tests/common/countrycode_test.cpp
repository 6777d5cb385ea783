#include "common/countrycode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testsupport/scopedenv.h"

namespace {

TEST(CountryCodeTest, CountryCodeFromTheLocale) {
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
    for (const Case& c : cases) EXPECT_EQ(common::CountryCodeOfLocale(c.locale), c.code) << c.locale;
}

using testsupport::ScopedEnv;

TEST(CountryCodeTest, LcAllThenLcMessagesThenLang) {
    {
        ScopedEnv all("LC_ALL", "");  // empty counts as unset
        ScopedEnv messages("LC_MESSAGES", "cs_CZ.UTF-8");
        ScopedEnv lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(common::GetCountryCode(), 420);
    }
    {
        ScopedEnv all("LC_ALL", nullptr);
        ScopedEnv messages("LC_MESSAGES", nullptr);
        ScopedEnv lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(common::GetCountryCode(), 49);
    }
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", nullptr);
    EXPECT_EQ(common::GetCountryCode(), -1);
}

}  // namespace
