// The language texts of the codes and bit sets a dive record keeps (computer model, altitude class,
// weather, suit, source, dive type, activities, alarms), read through the narrow language lookup so
// that a page or a printout needs the texts only. Codes are compared as unsigned numbers, so
// negative ones fall through to the "otherwise" text; a bit set with no listed bit set gives an
// empty text.
#pragma once

#include <cstdint>
#include <string>

#include "common/texts.h"

namespace common {

std::string GetModelName(const Texts& texts, std::uint32_t model);
std::string GetAltitudeClassText(const Texts& texts, std::uint32_t altitudeClass);
std::string GetWeatherText(const Texts& texts, std::uint32_t weatherIndex);  // DiveRecord::weather - 1
std::string GetSuitText(const Texts& texts, std::uint32_t suitIndex);        // DiveRecord::suit - 1
std::string GetSourceText(const Texts& texts, std::uint32_t source);

std::string GetDiveTypeText(const Texts& texts, std::uint32_t diveType);
std::string GetActivityText(const Texts& texts, std::uint32_t activities);
std::string GetAlarmText(const Texts& texts, std::uint32_t alarms);

}  // namespace common
