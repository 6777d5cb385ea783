// Sets the desktop's wallpaper through the desktop's own means: GNOME (and desktops built on its
// settings) through gsettings, KDE Plasma through plasma-apply-wallpaperimage, XFCE through
// xfconf-query. The tools run with fixed arguments, never through a shell.
#pragma once

#include <string>

#include "platform/runtool.h"

namespace platform {

enum class Desktop { Unknown, Gnome, Kde, Xfce };

// From XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "KDE", "XFCE"...).
Desktop desktopOf(const std::string& currentDesktop);
Desktop currentDesktop();

// True when the desktop took the picture file at `path` (an absolute path) as its wallpaper.
bool setDesktopWallpaper(const std::string& path, Desktop desktop, const ToolRunner& run = runTool);

}  // namespace platform
