/*
 * Turns a name the user gives for a logbook into a path to open and a verdict on it. A chosen name
 * is sorted into the open logbook's own file, a new logbook, an existing readable one or a refused
 * one. The program's arguments are read into a run, help or refusal once the window system's
 * options are taken out. It also checks the folder a new logbook needs and picks the message key
 * for a refused file.
 */
#include "app/logic/openlogbook.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/filepath.h"

namespace openlogbook {

std::string withLogbookExtension(const std::string& path) {
    return platform::hasExtension(path) ? path : path + ".LGB";
}

Choice choose(const std::string& chosen, const std::string& logbookPath) {
    Choice choice;
    // Choosing the open logbook's own file, by any name platform::sameFile matches, leaves the
    // Choice as default-constructed, with no path set.
    if (platform::sameFile(chosen, logbookPath)) return choice;
    choice.path = withLogbookExtension(chosen);
    std::error_code error;
    // A name no file has yet is a new logbook; an existing file must first pass the logbook
    // reader's check.
    if (!std::filesystem::exists(std::filesystem::path(choice.path), error)) {
        choice.kind = Choice::New;
        return choice;
    }
    choice.refusal = logbook::checkLogbook(choice.path);
    // Any checkLogbook result other than LoadOk refuses the choice and is kept, so the caller can
    // pick the message.
    choice.kind = choice.refusal == logbook::LoadOk ? Choice::Existing : Choice::Refused;
    return choice;
}

std::string commandLineLogbook(const std::string& argument) {
    if (argument.empty()) return {};
    std::error_code error;
    // A relative name is taken in the current folder; when that fails, the argument is used as
    // given.
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(argument), error);
    if (error) path = argument;
    const std::string named = path.lexically_normal().string();
    // The extension is added only when no file has the name itself. With no file "dives" in /logs,
    // the argument "dives" given there yields "/logs/dives.LGB".
    if (std::filesystem::exists(path, error)) return named;
    return withLogbookExtension(named);
}

Arguments readArguments(const std::vector<std::string>& arguments) {
    Arguments read;
    bool options = true;
    bool named = false;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help")) {
            return {Arguments::Help, {}};
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            if (read.kind == Arguments::Run) read = {Arguments::UnknownOption, argument};
        } else if (read.kind != Arguments::Run) {
            continue;  // the first refusal is the one told
        } else if (named) {
            // The second name is the one reported: ["a", "b", "c"] gives TooManyNames with "b".
            read = {Arguments::TooManyNames, argument};
        } else {
            read.value = argument;
            named = true;
        }
    }
    return read;
}

std::vector<std::string> withoutWindowSystemOptions(const std::vector<std::string>& arguments) {
    // The options Qt's application object takes out of the arguments, with one dash or two;
    // the first group is followed by its value, unless it is given after "=".
    static const char* const withValue[] = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "qwindowicon",
                                            "qwindowtitle",
                                            "geometry",
                                            "title",
                                            "icon",
                                            "session",
                                            "style",
                                            "stylesheet",
                                            "display",
                                            "name",
                                            "visual",
                                            "ncols",
                                            "cmap",
                                            "qmljsdebugger"};
    static const char* const alone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    std::vector<std::string> left;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "--" itself and everything after it are passed on untouched.
        if (argument == "--") {
            left.insert(left.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        std::string name = argument.rfind("--", 0) == 0  ? argument.substr(2)
                           : argument.rfind('-', 0) == 0 ? argument.substr(1)
                                                         : std::string();
        const std::size_t equals = name.find('=');
        const bool valueGiven = equals != std::string::npos;
        if (valueGiven) name.resize(equals);
        const auto named = [&name](const char* option) { return name == option; };
        // "-style fusion" drops both arguments, while "--style=fusion" drops one. A value skipped
        // past the end simply ends the loop.
        if (!name.empty() && std::any_of(std::begin(withValue), std::end(withValue), named)) {
            if (!valueGiven) ++i;
        } else if (!name.empty() && !valueGiven && std::any_of(std::begin(alone), std::end(alone), named)) {
            continue;
        } else {
            left.push_back(argument);
        }
    }
    return left;
}

std::string usageText(const std::string& program) {
    return "Usage: " + program +
           " [LOGBOOK]\n"
           "Starts Pelagordin, the dive logbook. LOGBOOK names a logbook file to open instead of the\n"
           "one on the settings page, for this run only: the next start without a name opens that one\n"
           "again (Open, F3, can make a logbook the one opened at every start). The name is taken in\n"
           "the current folder; \".LGB\" is added when it names no file and no extension, and a name\n"
           "no file has yet starts a new logbook there, written at the first save (F2). One name at\n"
           "most: put a name with blanks in quotes.\n"
           "\n"
           "  -h, --help  show this text and end\n"
           "  --          what follows is a logbook's name, also when it starts with \"-\"\n";
}

// Returns 0 when the folder holding path is a directory; an empty folder part means the current
// folder. Otherwise it gives stat's errno, or ENOTDIR when that name is not a directory.
int folderProblem(const std::string& path) {
    const std::string folder = platform::folderOf(path);
    struct stat info {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Null means there is nothing to tell. Unopenable files and newer formats have their own keys, and
// every other refusal shares the default one.
const char* refusalKey(logbook::LoadResult refusal) {
    switch (refusal) {
        case logbook::LoadOk:
            return nullptr;
        case logbook::LoadCannotOpen:
            return "SOUND_STR003";
        case logbook::LoadNewerFormat:
            return "SOUND_STR005";
        default:
            return "SOUND_STR004";
    }
}

}  // namespace openlogbook
