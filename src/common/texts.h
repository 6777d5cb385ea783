// The two narrow services the application hands to pages, dialogs and logic: the language texts
// (with the name tables) and the place where request codes are posted for the dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/nametables.h"

namespace common {

class Texts {
public:
    virtual ~Texts() = default;
    // The text of a key in the chosen language; "?" + key when the language lacks it.
    virtual std::string GetLangText(std::string_view key) const = 0;
    // The name tables of the chosen language (months, weekdays, events and the like).
    virtual const NameTables& names() const = 0;
};

class RequestSink {
public:
    virtual ~RequestSink() = default;
    virtual void postRequest(std::int32_t code) = 0;
};

}  // namespace common
