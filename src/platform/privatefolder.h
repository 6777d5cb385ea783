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

// The user's private folder in parent under name, or where another user took that name first (or
// planted a link there), under the first of "<name>-1", "<name>-2", ... that is the user's own or
// can be made so. The names are tried in the same order every time, so that every program of the
// user finds the same folder, and the next start finds again the one an earlier run used. Empty
// (with the errno of the last name tried in error) when none of them can be had.
std::string ownFolderIn(const std::string& parent, const std::string& name, int* error = nullptr);

// The user's private folder in parent (a folder other users may write in), which no other user can
// have taken first: name itself where that is the user's own or can be made so; else one found
// again as "<name>-..." that is a real folder the user owns and no one else may enter (the first
// in name order, so that every program of the user finds the same); else one made under a random
// name of that shape. Empty (with the errno in error) when parent takes none.
std::string unreservableFolderIn(const std::string& parent, const std::string& name, int* error = nullptr);

// The user's folder for the files of a running program: $XDG_RUNTIME_DIR, else the user's private
// folder under /tmp ("pelagordin-<uid>", or the next name of that kind where another user made
// that one first), without a trailing '/'. Empty, with the errno in error, when none can be had.
std::string userRuntimeFolder(int* error = nullptr);

// Whether the file at path may be believed as the user's own: missing, or a plain file (no link)
// that the user owns.
bool isOwnFile(const std::string& path);

}  // namespace platform
