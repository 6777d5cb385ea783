#include "common/wutils.h"

#include "common/checkedformat.h"
#include "common/langstore.h"

namespace common {

namespace {

bool hasBit(std::uint32_t bits, int bit) {
    return (bits >> bit) & 1U;
}

struct TextPart {
    int bit;
    int number;  // of GLOBAL_STRnnn
    const char* before;
    const char* after;
};

std::string globalText(const Texts& texts, int number) {
    return texts.GetLangText(formatText("GLOBAL_STR%03d", number));
}

}  // namespace

void WUtils::Reset() {
    texts_ = nullptr;
    notice_ = nullptr;
}

std::string WUtils::GetLangText(std::string_view key) const {
    if (!texts_) return "NoOwner";
    bool walkedLimit = false;
    std::string text = texts_->lookup(key, &walkedLimit);
    if (walkedLimit && notice_)
        notice_("IDLANGTEXT NOT FOUND", formatText("ID: %s not found\nContact your dealer.", key));
    return text;
}

std::string GetModelName(const Texts& texts, std::uint32_t model) {
    switch (model) {
        case 28:
            return globalText(texts, 50);
        case 29:
        case 61:
            return globalText(texts, 51);
        case 30:
        case 62:
            return globalText(texts, 52);
        case 31:
        case 63:
            return globalText(texts, 53);
        case 52:
        case 68:
            return globalText(texts, 54);
        case 64:
            return globalText(texts, 55);
        case 72:
            return globalText(texts, 56);
        case 164:
            return globalText(texts, 57);
        case 244:
            return globalText(texts, 58);
        case 255:
            return globalText(texts, 59);
        default:
            return globalText(texts, 60);
    }
}

std::string GetAltitudeClassText(const Texts& texts, std::uint32_t altitudeClass) {
    if (altitudeClass < 1 || altitudeClass > 4) return {};
    return globalText(texts, 60 + static_cast<int>(altitudeClass));
}

std::string GetWeatherText(const Texts& texts, std::uint32_t weatherIndex) {
    return globalText(texts, weatherIndex <= 5 ? 71 + static_cast<int>(weatherIndex) : 77);
}

std::string GetSuitText(const Texts& texts, std::uint32_t suitIndex) {
    return globalText(texts, suitIndex <= 5 ? 78 + static_cast<int>(suitIndex) : 77);
}

std::string GetSourceText(const Texts& texts, std::uint32_t source) {
    return globalText(texts, source >= 1 && source <= 5 ? 107 + static_cast<int>(source) : 113);
}

// The names of the set bits 2..9, separated by commas; a dive missing one of the pairs 2/3, 4/5
// or 6/7 gets no stray comma.
std::string GetDiveTypeText(const Texts& texts, std::uint32_t diveType) {
    std::string text;
    for (int bit = 2; bit <= 9; ++bit) {
        if (!hasBit(diveType, bit)) continue;
        if (!text.empty()) text += ", ";
        text += globalText(texts, 82 + bit);
    }
    return text;
}

// Bit 12 (other activity) has a free text in the dive instead of a language text.
std::string GetActivityText(const Texts& texts, std::uint32_t activities) {
    std::string text;
    for (int bit = 0; bit <= 11; ++bit) {
        if (!hasBit(activities, bit)) continue;
        if (!text.empty()) text += ", ";
        text += globalText(texts, 92 + bit);
    }
    return text;
}

std::string GetAlarmText(const Texts& texts, std::uint32_t alarms) {
    static constexpr TextPart parts[] = {
        {0, 104, "", ""}, {3, 105, " ", ""}, {4, 106, " ", ""}, {5, 107, " ", ""}};
    std::string text;
    for (const TextPart& p : parts)
        if (hasBit(alarms, p.bit)) text += p.before + globalText(texts, p.number);
    return text;
}

std::string WUtils::GetModelName(std::uint32_t model) const {
    return common::GetModelName(*this, model);
}

std::string WUtils::GetAltitudeClassText(std::uint32_t altitudeClass) const {
    return common::GetAltitudeClassText(*this, altitudeClass);
}

std::string WUtils::GetWeatherText(std::uint32_t weatherIndex) const {
    return common::GetWeatherText(*this, weatherIndex);
}

std::string WUtils::GetSuitText(std::uint32_t suitIndex) const {
    return common::GetSuitText(*this, suitIndex);
}

std::string WUtils::GetSourceText(std::uint32_t source) const {
    return common::GetSourceText(*this, source);
}

std::string WUtils::GetDiveTypeText(std::uint32_t diveType) const {
    return common::GetDiveTypeText(*this, diveType);
}

std::string WUtils::GetActivityText(std::uint32_t activities) const {
    return common::GetActivityText(*this, activities);
}

std::string WUtils::GetAlarmText(std::uint32_t alarms) const {
    return common::GetAlarmText(*this, alarms);
}

}  // namespace common
