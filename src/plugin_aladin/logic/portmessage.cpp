#include "plugin_aladin/logic/portmessage.h"

#include <cerrno>
#include <cstring>

namespace komx1 {

std::string portMessage(const std::string& text, int error, const std::string& permissionText) {
    std::string message = text;
    if (error != 0) message += std::string("\n\n") + std::strerror(error) + ".";
    if ((error == EACCES || error == EPERM) && !permissionText.empty()) message += "\n\n" + permissionText;
    return message;
}

}  // namespace komx1
