// Opening another logbook, the part that needs no window: what the chosen name means (the open
// logbook again, a file to refuse, a file to read, a logbook still to be made).
#pragma once

#include <string>
#include <vector>

#include "logbook/logbookfile.h"

namespace openlogbook {

struct Choice {
    enum Kind { OpenAlready, Refused, Existing, New };
    Kind kind = OpenAlready;
    std::string path;                               // with ".LGB" added when it named no extension
    logbook::LoadResult refusal = logbook::LoadOk;  // why a Refused file cannot be read
};

// The chosen name compared with the open logbook's file (the file itself, not its name), then
// completed and checked, so that a file that would be refused is refused while the open logbook
// is still whole.
Choice choose(const std::string& chosen, const std::string& logbookPath);

// The path with ".LGB" added when it names no extension.
std::string withLogbookExtension(const std::string& path);

// The logbook named on the command line, as Open takes a typed name: relative to the folder the
// command was typed in (the program's working folder), and, when no file has that name yet, with
// ".LGB" added where it names no extension, to start a new logbook there. Empty for an empty
// argument.
std::string commandLineLogbook(const std::string& argument);

// The program's arguments, after its name and the options Qt takes for itself: "-h" or "--help"
// asks for the usage (wherever it stands), any other word that starts with "-" is an option the
// program does not know (a name that starts with "-" follows "--"), and any other word names the
// logbook; a second name is refused (a name with a blank not put in quotes comes as two words).
// value: the logbook named (empty when none), the unknown option or the second name.
struct Arguments {
    enum Kind { Run, Help, UnknownOption, TooManyNames };
    Kind kind = Run;
    std::string value;
};
Arguments readArguments(const std::vector<std::string>& arguments);

// The arguments without the options the window system takes for itself ("-platform offscreen",
// "--style=fusion", "-reverse", ...), so that they can be judged before a display is asked for.
std::vector<std::string> withoutWindowSystemOptions(const std::vector<std::string>& arguments);

// What "--help" prints.
std::string usageText(const std::string& program);

// Why a new logbook at path could not be written into its folder, as an errno value: ENOENT when
// the folder is not there, ENOTDIR when it is no folder, another value when it cannot be looked
// at; 0 when the folder is there.
int folderProblem(const std::string& path);

// The language key naming why a logbook file is refused.
const char* refusalKey(logbook::LoadResult refusal);

}  // namespace openlogbook
