// The desktop's trash (the freedesktop.org trash of the user's home: $XDG_DATA_HOME/Trash, by
// default ~/.local/share/Trash), for files the program is about to overwrite.
#pragma once

#include <string>

namespace platform {

// The home trash folder of the user; empty when neither XDG_DATA_HOME nor HOME is set.
std::string homeTrashDir();

// Puts a copy of the file at path into the trash folder trashDir (files/ and info/ below it, and
// every missing folder above it, created when missing) under a free name, with its .trashinfo
// record. The file itself stays, so the caller can replace it in one rename. False when the file
// cannot be read, the folders cannot be made or the copy not written; nothing is left behind in
// the trash then.
[[nodiscard]] bool copyToTrash(const std::string& path, const std::string& trashDir);

}  // namespace platform
