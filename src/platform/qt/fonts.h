// Font description texts ("8.MS Sans Serif", "14.Arial.Italic.CharSet=238", "SystemFixed") and the
// installed fonts that stand in for the faces they name.
#pragma once

#include <QFont>
#include <string>

namespace platform {

QFont fontFromDescription(const std::string& description);
std::string describeFont(const QFont& font);

}  // namespace platform
