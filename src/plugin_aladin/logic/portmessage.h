// The text of a box that tells why the serial port failed: the program's own text (naming the port
// and its device), then the system's reason, and for a device the user may not read the program's
// text that names the group that may.
#pragma once

#include <string>

namespace komx1 {

// error: the system's error number, 0 when there is no reason to give. permissionText is added
// only for a refused permission (EACCES, EPERM).
std::string portMessage(const std::string& text, int error, const std::string& permissionText = {});

}  // namespace komx1
