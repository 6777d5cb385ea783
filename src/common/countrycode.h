// The user's country as a telephone country code, for choosing the first language: 420 picks
// Czech, another positive value English, -1 asks the user.
#pragma once

#include <string_view>

namespace common {

// From the user's locale (LC_ALL, LC_MESSAGES, LANG).
int GetCountryCode();
// The same from a locale name such as "cs_CZ.UTF-8".
int CountryCodeOfLocale(std::string_view localeName);

}  // namespace common
