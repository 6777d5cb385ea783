// The association of logbook files (".LGB") with the program, kept in the user's own XDG folders
// (no root rights needed): a MIME type for the extension, a desktop entry that opens a logbook with
// the program, and the entry made the default application of the type. This is the program's
// registry layer: each of the three files has exactly one expected content, which the check
// compares and the registration writes.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The user's folders: XDG_DATA_HOME and XDG_CONFIG_HOME, or their defaults under HOME.
struct XdgFolders {
    std::string dataHome;    // with a trailing '/'
    std::string configHome;  // with a trailing '/'
};
XdgFolders xdgFolders();

class LgbAssociation {
public:
    static constexpr const char* mimeType = "application/x-pelagordin-logbook";
    static constexpr const char* desktopName = "pelagordin-logbook.desktop";

    // typeName: the type's description ("Deník Pelagordin"); programPath: the executable;
    // programDir: the program folder of the registering program, which the entry hands to every
    // program it starts (PELAGORDIN_HOME), so that a logbook opened from the file manager finds
    // the settings, texts and plug-ins it was registered with.
    LgbAssociation(XdgFolders folders, std::string typeName, std::string programPath, std::string programDir);

    std::string mimePackagePath() const;  // <data>/mime/packages/pelagordin-logbook.xml
    std::string desktopPath() const;      // <data>/applications/pelagordin-logbook.desktop
    std::string mimeAppsPath() const;     // <config>/mimeapps.list

    std::string mimePackageText() const;
    std::string desktopText() const;

    // Reads only: true when the type, the entry and the default all hold the expected values.
    bool IsLgbAssociated() const;
    // Writes each of the three files (a file that cannot be written is skipped, the others are
    // still written). Returns 0, or the number of files that could not be written.
    [[nodiscard]] int RegisterLgbAssociation() const;
    // The tool that refreshes the user's MIME database after a registration. Without it the type
    // is still recorded; the desktop reads it at its next refresh. It may take its time limit, so
    // a window runs it off its own thread.
    std::vector<std::string> MimeRefreshCommand() const;

    // The program path quoted for the Exec key of a desktop entry.
    static std::string quoteExecArgument(const std::string& path);

private:
    XdgFolders folders_;
    std::string typeName_;
    std::string programPath_;
    std::string programDir_;
};

}  // namespace platform
