/*
 * Registers the .lgb logbook type with the user's desktop through three files. A shared-MIME
 * package under the XDG data home gives the glob and the type's name. A hidden desktop entry there
 * runs the program with PELAGORDIN_HOME set to its folder. The default-application line goes in
 * mimeapps.list under the config home. RegisterLgbAssociation writes the three, IsLgbAssociated
 * checks that each is as this object would write it, and MimeRefreshCommand names the tool that
 * rebuilds the MIME cache.
 */
#include "platform/lgbassociation.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/readfile.h"
#include "platform/replacefile.h"

namespace platform {

namespace {

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // Only an absolute value is taken; an unset, empty or relative variable gives the fallback.
    return value && *value == '/' ? std::string(value) : fallback;
}

// A desktop entry or a MIME list is a few kilobytes; a larger file is none of ours.
constexpr std::uint64_t desktopFileLimit = 1024 * 1024;

bool readWhole(const std::string& path, std::string& text) {
    return static_cast<bool>(readWholeFile(path, desktopFileLimit, text));
}

// The folder first: a user's XDG folders need not exist yet.
bool writeReplacing(const std::string& path, const std::string& text) {
    std::error_code error;
    // A failure to make the folders is not reported here; replaceFile then fails, and its result
    // is what counts.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return static_cast<bool>(replaceFile(path, text));
}

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One line of a desktop-entry value: no line breaks may reach the file.
std::string oneLine(const std::string& text) {
    // A newline becomes the two characters backslash and n, so "a\nb" stays on one line.
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

constexpr const char* defaultsGroup = "[Default Applications]";

// The mimeapps.list text with our type's default set, other lines kept as they were.
std::string withDefault(const std::string& text, const std::string& entry) {
    // Each group header ends the group before it: leaving the defaults group sets insertAt to that
    // header's index, and entering it resets insertAt to the end. A line that already names the
    // type there is rewritten and insertAt becomes npos, so nothing is added. A text without the
    // group gets the group appended at the end, with the one line.
    const std::string key = std::string(LgbAssociation::mimeType) + "=";
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    bool inGroup = false;
    bool groupSeen = false;
    std::size_t insertAt = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i][0] == '[') {
            if (inGroup) insertAt = i;
            inGroup = lines[i] == defaultsGroup;
            if (inGroup) {
                groupSeen = true;
                insertAt = lines.size();
            }
            continue;
        }
        if (inGroup && lines[i].rfind(key, 0) == 0) {
            lines[i] = key + entry;
            inGroup = false;
            insertAt = std::string::npos;
        }
    }
    if (!groupSeen) {
        lines.push_back(defaultsGroup);
        lines.push_back(key + entry);
    } else if (insertAt != std::string::npos) {
        // Behind the group's last non-empty line.
        while (insertAt > 0 && lines[insertAt - 1].empty()) --insertAt;
        // Example: "[Default Applications]", "a=b", "", "[Other]" gives insertAt 3, which moves
        // back to 2, so the new line follows "a=b".
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + entry);
    }
    std::string out;
    // Every line gets a newline, so a last line without one gains it.
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Carriage returns are dropped first. Only the first line for the type inside the defaults group
// decides, with or without a trailing ';'. A type that is set only in other groups answers false.
bool hasDefault(const std::string& text, const std::string& entry) {
    const std::string wanted = std::string(LgbAssociation::mimeType) + "=" + entry;
    std::istringstream in(text);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inGroup = line == defaultsGroup;
        } else if (inGroup && line.rfind(std::string(LgbAssociation::mimeType) + "=", 0) == 0) {
            return line == wanted || line == wanted + ";";
        }
    }
    return false;
}

}  // namespace

XdgFolders xdgFolders() {
    const char* home = std::getenv("HOME");
    // With HOME unset the folders lie under "/", as in "/.local/share/".
    const std::string homeDir = withSlash(home ? home : "/");
    return {withSlash(envOr("XDG_DATA_HOME", homeDir + ".local/share")),
            withSlash(envOr("XDG_CONFIG_HOME", homeDir + ".config"))};
}

LgbAssociation::LgbAssociation(XdgFolders folders, std::string typeName, std::string programPath,
                               std::string programDir)
    : folders_(std::move(folders)),
      typeName_(std::move(typeName)),
      programPath_(std::move(programPath)),
      programDir_(std::move(programDir)) {}

std::string LgbAssociation::mimePackagePath() const {
    return folders_.dataHome + "mime/packages/pelagordin-logbook.xml";
}
std::string LgbAssociation::desktopPath() const {
    return folders_.dataHome + "applications/" + desktopName;
}
std::string LgbAssociation::mimeAppsPath() const {
    return folders_.configHome + "mimeapps.list";
}

std::string LgbAssociation::mimePackageText() const {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"") +
           mimeType + "\">\n    <comment>" + xmlEscaped(typeName_) +
           "</comment>\n    <glob pattern=\"*.lgb\"/>\n  </mime-type>\n</mime-info>\n";
}

std::string LgbAssociation::desktopText() const {
    return "[Desktop Entry]\nType=Application\nName=" + oneLine(typeName_) + "\nExec=env " +
           oneLine(quoteExecArgument("PELAGORDIN_HOME=" + programDir_)) + " " +
           oneLine(quoteExecArgument(programPath_)) + " %f\nMimeType=" + mimeType +
           ";\nNoDisplay=true\nTerminal=false\n";
}

// The desktop entry rules: inside double quotes, '"', '`', '$' and '\' take a backslash; '%' is
// doubled (field codes); then the value itself escapes every backslash once more.
std::string LgbAssociation::quoteExecArgument(const std::string& path) {
    // Example: /opt/a$%b becomes "/opt/a\$%%b" inside the quotes, and the second pass doubles its
    // backslash to "/opt/a\\$%%b".
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

bool LgbAssociation::IsLgbAssociated() const {
    std::string text;
    // Each file must equal, byte for byte, what this object would write now, so a moved program
    // folder or a renamed type reads as not associated.
    if (!readWhole(mimePackagePath(), text) || text != mimePackageText()) return false;
    if (!readWhole(desktopPath(), text) || text != desktopText()) return false;
    return readWhole(mimeAppsPath(), text) && hasDefault(text, desktopName);
}

int LgbAssociation::RegisterLgbAssociation() const {
    int failures = 0;
    // Each of the three writes is tried whatever the others do, and the result, 0 to 3, is the
    // number that failed.
    if (!writeReplacing(mimePackagePath(), mimePackageText())) ++failures;
    if (!writeReplacing(desktopPath(), desktopText())) ++failures;
    std::string apps;
    std::error_code error;
    // A list that does not exist starts from empty text, so withDefault makes a new group for it.
    if (std::filesystem::exists(mimeAppsPath(), error) && !readWhole(mimeAppsPath(), apps)) {
        ++failures;  // never write over a list we could not read
    } else if (!writeReplacing(mimeAppsPath(), withDefault(apps, desktopName))) {
        ++failures;
    }
    return failures;
}

std::vector<std::string> LgbAssociation::MimeRefreshCommand() const {
    // Returns the command and its argument for a caller to run once the package is written;
    // nothing here runs it.
    return {"update-mime-database", folders_.dataHome + "mime"};
}

}  // namespace platform
