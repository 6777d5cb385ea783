// The program directory: the folder that holds the executable, unless the environment variable
// PELAGORDIN_HOME names another folder. Settings, language files, tables, plug-ins and the default
// logbook live there.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The program directory with a trailing '/'.
std::string programDirectory();

// The user's home folder with a trailing '/': $HOME, else the user's entry in the password
// database, else "/".
std::string homeDirectory();
// Where a file dialog opens: the first of the folders that is not empty and is not the program
// directory or inside it (a hidden folder of the program's, not where the user keeps files), else
// the user's home. Every folder comes back with a trailing '/'.
std::string userFolder(std::initializer_list<std::string_view> folders);
// Where a dialog opens for a folder the user chose for its files (the plan folder): that folder,
// wherever it is (inside the program directory too), unless it is the program directory itself
// (the setting's first value, never chosen); else as userFolder chooses among the others.
std::string chosenFolder(std::string_view chosen, std::initializer_list<std::string_view> others);

// Host facts for the logbook identity.
std::string computerName();
std::string userName();
// Kernel release numbers (major, minor, patch) of the running system; zeros when unknown.
struct OsVersion {
    long major = 0;
    long minor = 0;
    long build = 0;
};
OsVersion osVersion();
// The leading numbers of a kernel release string: "6.1.0-18-amd64" gives 6, 1, 0.
OsVersion parseKernelRelease(std::string_view release);

}  // namespace platform
