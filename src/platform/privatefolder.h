// Files that hold the user's work where other users may write too (the temporary folder): a
// folder of the user's own inside it, which no one else can read, plant links in or swap.
#pragma once

#include <string>

namespace platform {

// A folder that other users may put names in (world-writable, or sticky as /tmp is).
bool isSharedFolder(const std::string& folder);

// The folder name inside parent (both ending in '/' on return), made 0700 when missing: only a
// real folder (no link) that the user owns and no one else may enter is taken. Empty otherwise.
std::string privateFolder(const std::string& parent, const std::string& name);

// Whether the file at path may be believed as the user's own: missing, or a plain file (no link)
// that the user owns.
bool isOwnFile(const std::string& path);

}  // namespace platform
