// What the about page computes: its version text and the addresses its two links hand to the
// opener. The texts come from the language lookup the caller hands in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace settings {

struct VersionNumbers {
    std::int32_t programVersion = 0;
    std::int32_t formatVersion = 0;
    std::int32_t revision2 = 0;
    std::int32_t revision3 = 0;
    std::int32_t revision4 = 0;
};

// AUTOR_STR002 with the program version, a blank, AUTOR_STR001 with the format version and the
// three revision numbers; a text that does not fit its numbers stands unformatted.
std::string aboutVersionText(const common::Texts& texts, const VersionNumbers& numbers);

// The e-mail link: "mailto:" with the address, AUTOR_TEXT018 as the subject and AUTOR_TEXT019 as
// the body, each percent-encoded, so a text with "&", "?" or "#" stays inside its own field.
std::string aboutMailLink(const common::Texts& texts, std::string_view address);

// "http://" + address. Blanks, control characters, bytes above 127 and the characters a URL may
// not hold as they are ("<>\"\\^`{|}") are percent-encoded; the rest of the address stands as
// written, so its path, query and any "%xx" already in it keep their meaning.
std::string aboutWebLink(std::string_view address);

}  // namespace settings
