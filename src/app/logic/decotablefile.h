// Reading the decompression table file for the main window: the tables, or what the user is told
// when the file cannot be used (missing, unreadable, no usable set, a value no table can mean).
#pragma once

#include <optional>
#include <string>

#include "deco/logic/decotables.h"

namespace common {
class Texts;
}

namespace decoflow {

struct ReadFailure {
    const char* textKey;  // the message's key, for tests and the dialog service
    std::string text;     // the message, naming the file and the reason
};

// Reads the file at path into into (left as it was on failure); nothing when the tables were read.
std::optional<ReadFailure> readTables(const std::string& path, deco::DecoTables& into,
                                      const common::Texts& texts);

}  // namespace decoflow
