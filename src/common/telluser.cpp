/*
 * Every message box goes through the same chain: tellUser looks up the text and formats it when
 * values are given, tellUserText adds the title by its key, and tellUserBuiltIn builds the request
 * and asks the dialog service returned by platform::dialogs(). tellUserUntil builds the same
 * request but adds the outdated callback before asking. Each path looks up a language text at most
 * twice and the dialog service once.
 */
#include "common/telluser.h"

#include <utility>

#include "common/texts.h"

namespace common {

platform::MessageAnswer tellUser(const Texts& texts, const Message& message,
                                 std::span<const FormatArg> values) {
    std::string text = texts.GetLangText(message.textKey);
    // Without values the text is shown as the language file has it: "%%" stays as it is written.
    if (!values.empty()) text = formatText(text, values);
    return tellUserText(texts, message, std::move(text));
}

platform::MessageAnswer tellUserText(const Texts& texts, const Message& message, std::string text) {
    return tellUserBuiltIn(message, texts.GetLangText(message.titleKey), std::move(text));
}

namespace {

platform::MessageRequest requestOf(const Message& message, std::string title, std::string text) {
    platform::MessageRequest request;
    // The keys travel with the already resolved texts, so whoever receives the request can tell
    // the message by its keys and not by the translated wording.
    request.titleKey = message.titleKey;
    request.textKey = message.textKey;
    request.title = std::move(title);
    request.text = std::move(text);
    request.icon = message.icon;
    request.buttons = message.buttons;
    // Any other button set defaults to Ok, even one whose first button has another answer.
    request.defaultAnswer = message.buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                                               : platform::MessageAnswer::Ok;
    return request;
}

}  // namespace

platform::MessageAnswer tellUserBuiltIn(const Message& message, std::string title, std::string text) {
    return platform::dialogs().message(requestOf(message, std::move(title), std::move(text)));
}

platform::MessageAnswer tellUserUntil(const Texts& texts, const Message& message, std::string text,
                                      std::function<bool()> outdated) {
    platform::MessageRequest request =
        requestOf(message, texts.GetLangText(message.titleKey), std::move(text));
    request.outdated = std::move(outdated);
    return platform::dialogs().message(request);
}

}  // namespace common
