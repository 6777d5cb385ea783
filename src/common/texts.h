// The two narrow services the application hands to pages, dialogs and logic: the language texts
// and the place where request codes are posted for the dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

class Texts {
public:
    virtual ~Texts() = default;
    // The text of a key in the chosen language; "?" + key when the language lacks it.
    virtual std::string GetLangText(std::string_view key) const = 0;
};

class RequestSink {
public:
    virtual ~RequestSink() = default;
    virtual void postRequest(std::int32_t code) = 0;
};

}  // namespace common
