// Why the platform reader refused an outside file, in the chosen language: the sentence that
// follows the caller's own message naming the file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/readfile.h"

namespace common {

class Texts;

// limit is the most the file's kind may hold, named when the file was too large.
std::string readRefusalReason(const Texts& texts, const platform::ReadResult& result, std::uint64_t limit);

}  // namespace common
