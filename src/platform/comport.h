// Serial port numbers as the program and the download plug-in name them (COM1, COM2, ...) mapped
// onto Linux devices. COM n is the device the environment variable PELAGORDIN_COM<n> names when it
// is set and not empty, else /dev/ttyUSB<n-1> when that exists (the USB adapters an Aladin
// interface is used through), else /dev/ttyS<n-1>. The download plug-in includes this header too,
// so it includes nothing else of ours.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The ports the program offers: COM1 .. COM256.
inline constexpr int highestComPort = 256;

// The device path of COM n; empty for n below 1.
std::string comDevicePath(int n);

struct UserGroupIds {
    unsigned first = 1000;
    unsigned last = 60000;
    bool holds(unsigned gid) const { return gid >= first && gid <= last; }
};

// Who may use the device at path: its owner and group (names, empty where the id has none) and
// its permission bits. known is false when the device cannot be looked at.
struct DeviceAccess {
    bool known = false;
    std::string owner;
    std::string group;
    unsigned ownerId = 0;
    unsigned groupId = 0;
    unsigned mode = 0;  // the permission bits (07777)
    // The group ids the system gives ordinary users' groups (GID_MIN to GID_MAX of its account
    // settings): below them lie the system's own groups (ssl-cert, backup, lp, ...), above them
    // nogroup.
    UserGroupIds userGroups;
};
DeviceAccess deviceAccess(const std::string& path);

// GID_MIN and GID_MAX of a login.defs text (GID_MIN falling back on UID_MIN), each as the
// system's tools read the number; the defaults where the text has none.
UserGroupIds parseUserGroupIds(std::string_view loginDefs);

// What COM n is now, found by opening it (for reading, without waiting for the carrier) and
// closing it again at once: Ready when it opens; NoAccess when its device is there but this user
// may not open it (its permissions, as the download says them: deviceAccess); Missing otherwise
// (no device, or one held exclusively by another program).
enum class ComPortState { Ready, NoAccess, Missing };
ComPortState comPortState(int n);

// Whether COM n opens now: comPortState(n) is Ready.
bool probeComPort(int n);

}  // namespace platform
