#include "common/countrycode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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
