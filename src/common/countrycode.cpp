#include "common/countrycode.h"

#include <cstdlib>

namespace common {

namespace {

struct Territory {
    std::string_view code;  // ISO 3166
    int dialling;
};

// Telephone country codes of the territories whose users are likely to run the program; any other
// territory gets 1, which chooses English as well.
constexpr Territory territories[] = {
    {"CZ", 420}, {"SK", 421}, {"US", 1},   {"CA", 1},  {"GB", 44},  {"IE", 353}, {"DE", 49},
    {"AT", 43},  {"CH", 41},  {"FR", 33},  {"BE", 32}, {"NL", 31},  {"LU", 352}, {"ES", 34},
    {"PT", 351}, {"IT", 39},  {"PL", 48},  {"HU", 36}, {"SI", 386}, {"HR", 385}, {"DK", 45},
    {"SE", 46},  {"NO", 47},  {"FI", 358}, {"RU", 7},  {"AU", 61},  {"NZ", 64},  {"JP", 81},
};

// POSIX precedence for the messages category; an empty variable counts as unset.
std::string_view userLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

// Linux has no country code setting, so the territory of the user's locale is mapped to its
// code here; a Czech territory gives 420 (never 42, the old Czechoslovak code).
int GetCountryCode() {
    return CountryCodeOfLocale(userLocaleName());
}

int CountryCodeOfLocale(std::string_view localeName) {
    const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return -1;
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return name == "cs" ? 420 : 1;
    const std::string_view territory = name.substr(underscore + 1);
    for (const Territory& t : territories)
        if (t.code == territory) return t.dialling;
    return 1;
}

}  // namespace common
