#include "platform/wallpaper.h"

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A file URI: every byte outside the unreserved set and '/' is percent-encoded.
std::string fileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '/' ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri;
}

}  // namespace

Desktop desktopOf(const std::string& currentDesktop) {
    std::string upper;
    for (const char c : currentDesktop) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (contains(upper, "KDE")) return Desktop::Kde;
    if (contains(upper, "XFCE")) return Desktop::Xfce;
    if (contains(upper, "GNOME") || contains(upper, "UNITY") || contains(upper, "BUDGIE") ||
        contains(upper, "CINNAMON") || contains(upper, "PANTHEON")) {
        return Desktop::Gnome;
    }
    return Desktop::Unknown;
}

Desktop currentDesktop() {
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    return desktopOf(value ? value : "");
}

bool setDesktopWallpaper(const std::string& path, Desktop desktop, const ToolRunner& run) {
    switch (desktop) {
        case Desktop::Gnome: {
            const std::string uri = fileUri(path);
            if (!run({"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri}, nullptr))
                return false;
            // The dark style has its own key since GNOME 42; older versions lack it.
            (void)run({"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri}, nullptr);
            return true;
        }
        case Desktop::Kde:
            return run({"plasma-apply-wallpaperimage", path}, nullptr);
        case Desktop::Xfce: {
            // Every monitor and workspace has its own image property.
            std::string list;
            if (!run({"xfconf-query", "-c", "xfce4-desktop", "-l"}, &list)) return false;
            std::istringstream lines(list);
            bool any = false;
            for (std::string property; std::getline(lines, property);) {
                if (property.size() < 11 || property.compare(property.size() - 11, 11, "/last-image") != 0)
                    continue;
                if (!run({"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s", path}, nullptr))
                    return false;
                any = true;
            }
            return any;
        }
        case Desktop::Unknown:
            break;
    }
    return false;
}

}  // namespace platform
