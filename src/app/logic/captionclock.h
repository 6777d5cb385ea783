// The clock the main window's caption carries: the caption's own text (before its first "-",
// quotes kept together) followed by the date and time.
#pragma once

#include <ctime>
#include <string>

namespace app {

std::string captionWithClock(const std::string& caption, const std::tm& local);

}  // namespace app
