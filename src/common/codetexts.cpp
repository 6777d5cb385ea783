/*
 * Maps dive-record codes and bit sets to language texts by turning each into a number and fetching
 * the GLOBAL_STRnnn text through globalText. Single codes pick one number by a switch or by an
 * offset within a range, with a fallback outside it. Bit sets walk fixed bit ranges in ascending
 * order and join the texts of the set bits. Nothing is cached: each call formats its keys and
 * looks them up anew.
 */
#include "common/codetexts.h"

#include "common/checkedformat.h"

namespace common {

namespace {

bool hasBit(std::uint32_t bits, int bit) {
    // The bit must be 0..31 for a 32-bit shift; the callers here use only 0..11.
    return (bits >> bit) & 1U;
}

struct TextPart {
    int bit;
    int number;  // of GLOBAL_STRnnn
    const char* before;
    const char* after;
};

std::string globalText(const Texts& texts, int number) {
    // The key is zero-padded to three digits: 7 gives GLOBAL_STR007 and 50 gives GLOBAL_STR050.
    return texts.GetLangText(formatText("GLOBAL_STR%03d", number));
}

}  // namespace

std::string GetModelName(const Texts& texts, std::uint32_t model) {
    // Several codes share a text (29 and 61 both give GLOBAL_STR051); every unlisted code gives
    // GLOBAL_STR060.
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
    // Classes 1..4 give GLOBAL_STR061..064; anything else gives an empty string without a lookup.
    return globalText(texts, 60 + static_cast<int>(altitudeClass));
}

std::string GetWeatherText(const Texts& texts, std::uint32_t weatherIndex) {
    // Indices 0..5 give 071..076, and any larger index gives 077, the same fallback GetSuitText
    // uses.
    return globalText(texts, weatherIndex <= 5 ? 71 + static_cast<int>(weatherIndex) : 77);
}

std::string GetSuitText(const Texts& texts, std::uint32_t suitIndex) {
    return globalText(texts, suitIndex <= 5 ? 78 + static_cast<int>(suitIndex) : 77);
}

std::string GetSourceText(const Texts& texts, std::uint32_t source) {
    // Sources 1..5 give 108..112; 0 and anything above 5 give 113.
    return globalText(texts, source >= 1 && source <= 5 ? 107 + static_cast<int>(source) : 113);
}

// The names of the set bits 2..9, separated by commas; a dive missing one of the pairs 2/3, 4/5
// or 6/7 gets no stray comma.
std::string GetDiveTypeText(const Texts& texts, std::uint32_t diveType) {
    std::string text;
    for (int bit = 2; bit <= 9; ++bit) {
        if (!hasBit(diveType, bit)) continue;
        if (!text.empty()) text += ", ";
        // Bit 2 gives GLOBAL_STR084 and bit 9 gives GLOBAL_STR091.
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
        // Bits 0..11 give 092..103, so bits 0 and 3 set give text 092, a comma, then text 095.
        text += globalText(texts, 92 + bit);
    }
    return text;
}

std::string GetAlarmText(const Texts& texts, std::uint32_t alarms) {
    // Bits 0, 3, 4 and 5 give 104..107, each preceded by its before string: empty for bit 0, a
    // blank for the others.
    static constexpr TextPart parts[] = {
        {0, 104, "", ""}, {3, 105, " ", ""}, {4, 106, " ", ""}, {5, 107, " ", ""}};
    std::string text;
    for (const TextPart& p : parts)
        if (hasBit(alarms, p.bit)) text += p.before + globalText(texts, p.number);
    return text;
}

}  // namespace common
