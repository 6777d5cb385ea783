// The one way the program tells the user something in a message box: title and text by language
// key, the text's values put in through the checked formatter, the box asked of the dialog service
// in force (tests match on the keys). Every area's windows and commands use it.
#pragma once

#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/checkedformat.h"
#include "platform/dialogservice.h"

namespace common {

class Texts;

// What a message box is: its title and text keys, icon and buttons.
struct Message {
    std::string_view titleKey;
    std::string_view textKey;
    platform::MessageIcon icon = platform::MessageIcon::Information;
    platform::MessageButtons buttons = platform::MessageButtons::Ok;
};

// Shows the message with the texts of its keys and returns the user's answer. With values the
// text is formatted with them; a text whose conversions do not fit them is shown as it stands.
// A Yes/No question offers No first, every other box its first button.
platform::MessageAnswer tellUser(const Texts& texts, const Message& message,
                                 std::span<const FormatArg> values);

template <std::convertible_to<FormatArg>... Values>
platform::MessageAnswer tellUser(const Texts& texts, const Message& message, const Values&... values) {
    const FormatArg args[] = {FormatArg(values)..., FormatArg(0)};  // one more: never an empty array
    return tellUser(texts, message, std::span<const FormatArg>(args, sizeof...(Values)));
}

// The same box with a text the caller put together from several texts; the text key still names
// the message.
platform::MessageAnswer tellUserText(const Texts& texts, const Message& message, std::string text);

// As tellUserText, for a box that a later event outdates: it closes by itself once outdated says
// true (see platform::MessageRequest).
platform::MessageAnswer tellUserUntil(const Texts& texts, const Message& message, std::string text,
                                      std::function<bool()> outdated);

// The same box with a title and text built into the program, for when no language text can be
// trusted (no language file loaded); the keys may be empty.
platform::MessageAnswer tellUserBuiltIn(const Message& message, std::string title, std::string text);

}  // namespace common
