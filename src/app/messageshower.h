// How the main window's helpers ask the window for a message box: the title and the text by their
// keys in the language in force, or the text already formatted from its key.
#pragma once

#include <functional>
#include <string>

#include "platform/dialogservice.h"

using MessageShower = std::function<platform::MessageAnswer(
    const char* titleKey, const char* textKey, platform::MessageIcon icon, platform::MessageButtons buttons,
    const std::string& formattedText)>;
